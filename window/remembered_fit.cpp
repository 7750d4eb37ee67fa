/*
 * Keeps one set of font sizes in an INI file beside the SHA-256 digest of the fingerprint they
 * were fitted for; storing another set replaces it. Reading returns the sizes only if the digest,
 * their number and each value pass, so a missing, outdated or damaged cache counts as nothing
 * remembered.
 */
#include "remembered_fit.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace {

// A cache, not a setting: deleting it costs one slower start.
QString cacheFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/rcbeam/fitted-fonts.ini");
}

const QString kFingerprint = QStringLiteral("fingerprint");
const QString kSizes = QStringLiteral("sizes");

// The fingerprint is long: the cache keeps its digest.
QString digestOf(const QString& fingerprint) {
    return QString::fromLatin1(
        QCryptographicHash::hash(fingerprint.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

std::optional<QList<qreal>> rememberedFit(const QString& fingerprint, qsizetype count) {
    const QSettings cache(cacheFile(), QSettings::IniFormat);
    if (cache.value(kFingerprint).toString() != digestOf(fingerprint)) {
        return std::nullopt;
    }
    const QStringList stored = cache.value(kSizes).toStringList();
    if (stored.size() != count) {
        return std::nullopt;
    }
    QList<qreal> sizes;
    for (const QString& size : stored) {
        bool read = false;
        const qreal points = size.toDouble(&read);
        if (!read || !(points > 0) || points > 1000) {
            return std::nullopt;
        }
        sizes.append(points);
    }
    return sizes;
}

void rememberFit(const QString& fingerprint, const QList<qreal>& sizes) {
    QSettings cache(cacheFile(), QSettings::IniFormat);
    QStringList stored;
    for (const qreal size : sizes) {
        // 17 significant digits bring a double back exactly, so a remembered size equals the
        // fitted one.
        stored.append(QString::number(size, 'g', 17));
    }
    cache.setValue(kFingerprint, digestOf(fingerprint));
    cache.setValue(kSizes, stored);
}
