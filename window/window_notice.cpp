/*
 * Shows a message and its consequence in a framed label with an OK button, laid over the bottom of
 * an area that the caller supplies. The frame starts hidden. tell() fills the label, fits the
 * frame to the text, shows it and announces it to assistive technology; setArea() places it again
 * only while it is not hidden, because tell() does so anyway.
 */
#include "window_notice.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WindowNotice::WindowNotice(QWidget* window, const QRect& area)
    : QFrame(window), area_(area), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("notice"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setAccessibleName(tr("Message"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    // Paths and system reasons are worth copying into a report.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setFocusPolicy(Qt::NoFocus);
    auto* close = new QPushButton(tr("OK"), this);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(close, 0, Qt::AlignRight);
    hide();
}

void WindowNotice::tell(const QString& message, const QString& consequence) {
    text_->setText(consequence.isEmpty() ? message
                                         : message + QStringLiteral("\n\n") + consequence);
    text_->setAccessibleName(text_->text());
    place();
    show();
    raise();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void WindowNotice::setArea(const QRect& area) {
    if (area == area_) {
        return;
    }
    area_ = area;
    if (!isHidden()) {
        place();
    }
}

void WindowNotice::place() {
    const int height = std::min(layout()->totalHeightForWidth(area_.width()), area_.height());
    // QRect::bottom() is y + height - 1, hence the + 1: an area at y 100, 200 high, has its bottom
    // at 299, so a notice 60 high starts at 240.
    setGeometry(area_.x(), area_.bottom() + 1 - height, area_.width(), height);
}

QString WindowNotice::text() const {
    return text_->text();
}
