#include "formPersegi.h"

#include "box_mark.h"
#include "caution_strip.h"
#include "conversions.h"
#include "font_fitting.h"
#include "readable_colours.h"
#include "remembered_fit.h"
#include "screen_placement.h"
#include "selection_on_demand.h"
#include "ui_formPersegi.h"
#include "window_notice.h"
#include "working_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QWindow>

#include <array>
#include <limits>
#include <map>
#include <utility>
#include <vector>

// The drawing lives in this static library; an object file that nothing references would be
// dropped by the linker, so the window pulls its resources in by name. The extern declaration
// inside the macro must be made at global scope.
static void loadWindowResources() {
    Q_INIT_RESOURCE(resources);
}

// Box N edits value N of the exchange order.
struct BoxBinding {
    QLineEdit* Ui::formPersegi::*box;
    double SectionParameters::*field;
};

namespace {

constexpr std::array<BoxBinding, 7> kBoxes{{
    {&Ui::formPersegi::Text1, &SectionParameters::b},
    {&Ui::formPersegi::Text2, &SectionParameters::dPrime},
    {&Ui::formPersegi::Text3, &SectionParameters::AsPrime},
    {&Ui::formPersegi::Text4, &SectionParameters::d},
    {&Ui::formPersegi::Text5, &SectionParameters::As},
    {&Ui::formPersegi::Text6, &SectionParameters::fy},
    {&Ui::formPersegi::Text7, &SectionParameters::fc},
}};

constexpr bool boxesFollowTheExchangeOrder() {
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        if (kBoxes[i].field != kExchangeOrder[i].member) {
            return false;
        }
    }
    return kBoxes.size() == kExchangeOrder.size();
}
static_assert(boxesFollowTheExchangeOrder(), "Text1 to Text7 edit the values in exchange order");

constexpr std::array<QLabel * Ui::formPersegi::*, 7> kCaptions{
    &Ui::formPersegi::Label1, &Ui::formPersegi::Label2, &Ui::formPersegi::Label3,
    &Ui::formPersegi::Label4, &Ui::formPersegi::Label5, &Ui::formPersegi::Label6,
    &Ui::formPersegi::Label7,
};
static_assert(kCaptions.size() == kExchangeOrder.size(), "one caption beside each box");

constexpr QRect kDesignGeometry(233, 175, 427, 328);
constexpr QRectF kDrawingArea(0, 0, 236, 328);
// Over the lower part of the drawing, clear of the frames and their boxes.
constexpr QRect kNoticeArea(4, 4, 228, 320);
constexpr qreal kMomentPointSize = 14.25;

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString outOfRangeNotice(const QLineEdit& box) {
    return formPersegi::tr("%1: value out of range").arg(box.accessibleName());
}

QString unreadFileNotice() {
    return formPersegi::tr("Could not read default.txt");
}

QString firstRunNotice() {
    return formPersegi::tr("No section yet: type one");
}

QString zeroWidthOrStrengthNotice() {
    return formPersegi::tr("No result: b and fc must not be zero");
}

// b and fc, the values whose zero leaves no result: the first and the last box.
constexpr std::array<std::size_t, 2> kWidthAndStrength{0, 6};
static_assert(kExchangeOrder[kWidthAndStrength[0]].member == &SectionParameters::b &&
              kExchangeOrder[kWidthAndStrength[1]].member == &SectionParameters::fc);

// A box that reads as zero because its text is no number, named by its caption. An empty box is
// zero as plainly as a 0 is, and left to the notice of a zero b or fc.
QString notANumberNotice(const QLineEdit& box) {
    return formPersegi::tr("No result: %1 is not a number").arg(box.accessibleName());
}

QString otherNoResultNotice() {
    return formPersegi::tr("No result for these values");
}

QString noResultNotice(const NoResultReason& reason) {
    // A zero b or fc makes the force of the stress block per millimetre of depth zero, so that
    // no depth of block can balance the steel; emptying the b or the fc box gets there in one
    // edit. The other reasons are told in the working's terms, which the sheet has room for.
    if (reason.cause == NoResultReason::Cause::WidthOrStrengthZero) {
        return zeroWidthOrStrengthNotice();
    }
    return otherNoResultNotice();
}

// Everything the condition label can be asked to show.
QStringList conditionTexts(const Ui::formPersegi& ui) {
    QStringList texts{ui.Label9->text()};
    for (const ConditionText& condition : kConditions) {
        texts.append(fromView(condition.text));
    }
    texts.append(
        {unreadFileNotice(), firstRunNotice(), zeroWidthOrStrengthNotice(), otherNoResultNotice()});
    for (const BoxBinding& binding : kBoxes) {
        texts.append(outOfRangeNotice(*(ui.*binding.box)));
    }
    for (const std::size_t value : kWidthAndStrength) {
        const QLineEdit& box = *(ui.*kBoxes[value].box);
        texts.append(notANumberNotice(box));
    }
    return texts;
}

// What a screen reader says of the moment label: the moment with its unit, as the frame's
// title gives it to those who can see it.
QString momentName(const QString& moment, bool shown) {
    return shown ? formPersegi::tr("Nominal moment %1 kN-m").arg(moment)
                 : formPersegi::tr("Nominal moment: no result");
}

// What frame paints, over the back colour behind it, without its children: the picture that a
// control inside it lays under its own painting. The style may shade a frame's inside, most of
// all near its title.
QImage frameBehindChildren(QWidget& frame) {
    const qreal scale = frame.devicePixelRatioF();
    QImage picture(frame.size() * scale, QImage::Format_RGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(frame.palette().color(QPalette::Window));
    frame.render(&picture, QPoint(), QRegion(), {});
    return picture;
}

// The part of a frame's picture under area, in the frame's coordinates.
QImage pictureUnder(const QImage& frame, const QRect& area) {
    const qreal scale = frame.devicePixelRatio();
    QImage part = frame.copy(
        QRectF(QPointF(area.topLeft()) * scale, QSizeF(area.size()) * scale).toAlignedRect());
    part.setDevicePixelRatio(scale);
    return part;
}

} // namespace

formPersegi::formPersegi(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::formPersegi>()) {
    loadWindowResources();
    drawing.load(QStringLiteral(":/section.svg"));
    ui->setupUi(this);
    caption = windowTitle();
    placeOnScreen();
    useReadableColours();
    liftLengthLimits();
    makeResultsSelectable();
    fitFonts();
    bindBoxes();
    // A sync of the directory costs about as much as the save itself: one a pause in typing,
    // a second after the last save, so that a power cut costs at most that second.
    directorySync.setParent(this); // a member, gone before the window; found by the tests
    directorySync.setObjectName(QStringLiteral("directorySync"));
    directorySync.setSingleShot(true);
    directorySync.setInterval(1000);
    connect(&directorySync, &QTimer::timeout, this, [] { syncSavedDirectory(); });
    ui->Text1->setFocus();
    attachWorking();
    Form_Load();
}

void formPersegi::attachWorking() {
    QList<QLineEdit*> boxes;
    for (const BoxBinding& binding : kBoxes) {
        boxes.append(ui.get()->*binding.box);
    }
    auto* hooks =
        new WorkingHooks(*this, boxes, *ui->Label8, *ui->Label9, [this](const QString& text) {
            tellUser({text, {}, false});
        });
    connect(this, &formPersegi::recalculated, hooks, &WorkingHooks::follow);
}

void formPersegi::placeOnScreen() {
    // At a large scale factor the design's place can put the window past the screen's edge.
    const QScreen* screen = QGuiApplication::screenAt(kDesignGeometry.topLeft());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen != nullptr ? screen->availableGeometry() : kDesignGeometry;
    setGeometry(QRect(placedOnScreen(kDesignGeometry, available), kDesignGeometry.size()));
}

void formPersegi::useReadableColours() {
    const QPalette theme = QApplication::palette(this);
    setPalette(windowPalette(theme));
    for (const BoxBinding& binding : kBoxes) {
        (ui.get()->*binding.box)
            ->setPalette(boxPalette(QApplication::palette(ui.get()->*binding.box)));
    }
}

void formPersegi::fillBehindChangingControls() {
    // The box typed in and both result labels change at every keystroke; painted opaque, over
    // what their frame paints behind them, they spare the frame, whose border and title cost
    // more to paint than all three, a repaint behind them. The boxes' rounded and smoothed edges
    // show that picture through. It is kept in a colour role that neither a box nor a label
    // paints with: the style draws a box's border in a shade of its Window colour.
    if (!picturesScale) {
        // The pictures are drawn at one screen's scale; on a screen of another, they would not
        // match the frames around the controls.
        if (const QWindow* const shown = window()->windowHandle()) {
            connect(shown, &QWindow::screenChanged, this, [this] {
                if (devicePixelRatioF() != *picturesScale) {
                    fillBehindChangingControls();
                }
            });
        }
    }
    picturesScale = devicePixelRatioF();
    std::map<QWidget*, QImage> frames;
    const auto fillWithFrameBehind = [&frames](QWidget& control) {
        QWidget* const frame = control.parentWidget();
        auto picture = frames.find(frame);
        if (picture == frames.end()) {
            picture = frames.emplace(frame, frameBehindChildren(*frame)).first;
        }
        QPalette colours = control.palette();
        colours.setBrush(QPalette::AlternateBase,
                         QBrush(pictureUnder(picture->second, control.geometry())));
        control.setPalette(colours);
        control.setBackgroundRole(QPalette::AlternateBase);
        control.setAutoFillBackground(true);
    };
    for (QLabel* result : {ui->Label8, ui->Label9}) {
        fillWithFrameBehind(*result);
    }
    for (const BoxBinding& binding : kBoxes) {
        fillWithFrameBehind(*(ui.get()->*binding.box));
    }
}

void formPersegi::liftLengthLimits() {
    // The toolkit cuts a box's text at 32,767 characters by default, and a longer paste would
    // be read, and saved, as its first part.
    for (const BoxBinding& binding : kBoxes) {
        (ui.get()->*binding.box)->setMaxLength(std::numeric_limits<int>::max());
    }
}

void formPersegi::fitFonts() {
    // A form stores whole point sizes only, and Arial Black is missing on most Linux desktops;
    // the list falls back to the heaviest sans-serif faces that Debian ships.
    QFont moment = ui->Label8->font();
    moment.setFamilies(
        installedFamilies({QStringLiteral("Arial Black"), QStringLiteral("Noto Sans Black"),
                           QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")}));
    moment.setStyleHint(QFont::SansSerif);
    moment.setPointSizeF(kMomentPointSize);
    moment.setWeight(QFont::Bold);
    // Short moments in every separator and sign: the glyphs that reach highest and lowest. A
    // longer moment is fitted when it is shown.
    const QString separator = QLocale::system().decimalPoint();
    const std::vector<LabelTexts> moments{
        {ui->Label8, {QStringLiteral("--.--"), QStringLiteral("-00") + separator + "00"}, true}};
    // Set on the window rather than on the captions alone, so that boxes and frame titles keep
    // the captions' size.
    std::vector<LabelTexts> captions;
    for (QLabel* Ui::formPersegi::*name : kCaptions) {
        captions.push_back({ui.get()->*name, {(ui.get()->*name)->text()}});
    }
    const std::vector<LabelTexts> conditions{{ui->Label9, conditionTexts(*ui), true}};

    const QString fingerprint =
        fitFingerprint({{moment, moments}, {font(), captions}, {ui->Label9->font(), conditions}}) +
        QLatin1Char('\n') + QApplication::style()->name() + QLatin1Char('\n') +
        QString::fromLatin1(qVersion());
    const std::optional<QList<qreal>> remembered = rememberedFit(fingerprint, 3);
    const auto sized = [&](QFont font, std::size_t use, const std::vector<LabelTexts>& uses) {
        if (!remembered) {
            return fontFittingLabels(std::move(font), uses);
        }
        if (font.pointSizeF() != (*remembered)[static_cast<qsizetype>(use)]) {
            font.setPointSizeF((*remembered)[static_cast<qsizetype>(use)]);
        }
        return font;
    };
    momentFont = sized(moment, 0, moments);
    ui->Label8->setFont(momentFont);
    setFont(sized(font(), 1, captions));
    ui->Label9->setFont(sized(ui->Label9->font(), 2, conditions));
    if (!remembered) {
        rememberFit(fingerprint, {momentFont.pointSizeF(), font().pointSizeF(),
                                  ui->Label9->font().pointSizeF()});
    }
}

void formPersegi::makeResultsSelectable() {
    for (QLabel* result : {ui->Label8, ui->Label9}) {
        selectableOnPress(*result);
    }
}

void formPersegi::bindBoxes() {
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        marks[i] = new BoxMark(*(ui.get()->*kBoxes[i].box));
    }
    for (const BoxBinding& binding : kBoxes) {
        connect(ui.get()->*binding.box, &QLineEdit::textChanged, this,
                [this, &binding] { TextChange(binding); });
    }
}

formPersegi::~formPersegi() {
    // The program ends here, whether closed or ended by a signal: the last saves are made to
    // survive a power cut.
    syncSavedDirectory();
}

void formPersegi::paintEvent(QPaintEvent* event) {
    // A keystroke repaints only a box and the result labels, all clear of the drawing; the
    // renderer would walk every element of it just to have the painter clip them away.
    if (!event->region().intersects(kDrawingArea.toAlignedRect())) {
        return;
    }
    QPainter painter(this);
    if (!drawingPainted) {
        // Most windows paint their drawing once, at start.
        drawingPainted = true;
        drawing.render(&painter, kDrawingArea);
        return;
    }
    // Painted again: the cautions or a notice went from over it, which may happen at every
    // keystroke; from now on it is a picture, made once for each scale and back colour.
    const qreal scale = devicePixelRatioF();
    const QColor back = palette().color(QPalette::Window);
    if (drawingPicture.isNull() || drawingPicture.devicePixelRatio() != scale ||
        drawingPictureBack != back) {
        drawingPicture = QPixmap((kDrawingArea.size() * scale).toSize());
        drawingPicture.setDevicePixelRatio(scale);
        drawingPicture.fill(back);
        QPainter picture(&drawingPicture);
        drawing.render(&picture, kDrawingArea);
        drawingPictureBack = back;
    }
    painter.drawPixmap(kDrawingArea.topLeft(), drawingPicture);
}

bool formPersegi::event(QEvent* event) {
    // A theme switched while the program runs brings new colours for the back and the texts.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        useReadableColours();
        if (picturesScale) {
            fillBehindChangingControls();
        }
    }
    return QWidget::event(event);
}

void formPersegi::Form_Load() {
    removeStaleTemporaryFiles();
    if (const auto problem = bacaData(record)) {
        for (const BoxBinding& binding : kBoxes) {
            // Emptying a box is an edit; here it only clears the design text, and must not
            // recalculate with the zeros it stands for.
            QLineEdit* const box = ui.get()->*binding.box;
            const QSignalBlocker quiet(box);
            box->clear();
        }
        // No file is how every first start begins; only a file that is there and bad is wrong.
        if (problem->kind == StorageError::Kind::Missing) {
            Hitung(firstRunNotice());
            const QString directory = QDir::toNativeSeparators(
                QFileInfo(QString::fromStdString(problem->path)).absolutePath());
            tellUser({tr("No section is kept in %1 yet. Type one: it is saved to default.txt "
                         "there as soon as it gives a result.")
                          .arg(directory),
                      {}});
            return;
        }
        Hitung(unreadFileNotice());
        tellUser({QString::fromStdString(problem->message()),
                  tr("The boxes are empty. Type a section: it is saved to default.txt as soon as "
                     "it gives a result.")});
        return;
    }
    for (const BoxBinding& binding : kBoxes) {
        (ui.get()->*binding.box)
            ->setText(QString::fromStdString(formatNumber(record.*binding.field)));
    }
    Hitung();
}

void formPersegi::TextChange(const BoxBinding& binding) {
    // Not at start, when every frame is painted whole anyway: at the first edit on screen,
    // when the style has its pictures and fonts for the frames and their pictures cost little.
    if (!picturesScale && isVisible()) {
        fillBehindChangingControls();
    }
    QLineEdit* const box = ui.get()->*binding.box;
    BoxMark& mark = *marks[static_cast<std::size_t>(&binding - kBoxes.data())];
    mark.follow(record.*binding.field);
    const std::optional<double>& value = mark.reading().value;
    if (!value) {
        Hitung(outOfRangeNotice(*box));
        return;
    }
    record.*binding.field = *value;
    Hitung();
}

void formPersegi::Hitung(const QString& notice) {
    const SectionAnalysis analysis =
        notice.isEmpty() ? analysedSection(record) : SectionAnalysis{record, {}, {}, {}};
    const std::optional<AnalysisResult>& result = analysis.result;
    if (result) {
        const std::string separator = QLocale::system().decimalPoint().toStdString();
        showOnResultLabels(QString::fromStdString(formatMoment(result->Mn, separator)),
                           fromView(conditionText(result->condition)));
    } else if (notice.isEmpty()) {
        const NoResultReason reason = noResultReason(record, analysis.working);
        const std::optional<QString> unread =
            reason.cause == NoResultReason::Cause::WidthOrStrengthZero ? unreadZeroNotice()
                                                                       : std::nullopt;
        showOnResultLabels({}, unread.value_or(noResultNotice(reason)));
    } else {
        showOnResultLabels({}, notice);
    }
    showCautions(analysis);
    if (result) {
        noteSave(saveData(record));
    }
    emit recalculated(analysis, notice);
}

std::optional<QString> formPersegi::unreadZeroNotice() const {
    for (const std::size_t value : kWidthAndStrength) {
        const BoxTextReading& reading = marks[value]->reading();
        const QLineEdit& box = *(ui.get()->*kBoxes[value].box);
        if (reading.value == 0.0 && reading.fault != BoxTextFault::None &&
            reading.fault != BoxTextFault::Empty) {
            return notANumberNotice(box);
        }
    }
    return std::nullopt;
}

void formPersegi::showCautions(const SectionAnalysis& analysis) {
    // The cautions tell of the result on show: with a notice or no result in its place, none.
    if (analysis.result && analysis.check) {
        addCautions(analysis.section, analysis.result, *analysis.check, std::nullopt, cautionList);
    } else {
        cautionList.clear();
    }
    if (cautionList.empty() && cautions == nullptr) {
        return;
    }
    if (cautions == nullptr) {
        cautions = new CautionStrip(this, kNoticeArea);
    }
    cautions->follow(cautionList, analysis);
    if (notice != nullptr) {
        notice->setArea(cautions->roomAbove());
    }
}

// moment empty: no result.
void formPersegi::showOnResultLabels(const QString& moment, const QString& condition) {
    const QString shown = moment.isEmpty() ? QStringLiteral("--.--") : moment;
    ui->Label8->setFont(fontForText(*ui->Label8, momentFont, shown, true));
    showOnLabel(*ui->Label8, shown);
    showOnLabel(*ui->Label9, condition);
    // A screen reader reads the names, which the toolkit announces as changed.
    ui->Label8->setAccessibleName(momentName(moment, !moment.isEmpty()));
    ui->Label9->setAccessibleName(condition);
}

void formPersegi::noteSave(const std::optional<StorageError>& problem) {
    if (!problem) {
        if (saveFailing) {
            saveFailing = false;
            setWindowTitle(caption);
        }
        if (notice != nullptr && noticeSettledBySave) {
            notice->hide();
        }
        reserve.refill();
        directorySync.start();
        return;
    }
    if (saveFailing) {
        return;
    }
    saveFailing = true;
    setWindowTitle(tr("%1 - not saved").arg(caption));
    tellUser({QString::fromStdString(problem->message()),
              tr("The result is shown but the section is not kept. The caption says \"not "
                 "saved\" until a save succeeds.")});
}

void formPersegi::tellUser(const Message& message) {
    if (notice == nullptr) {
        notice = new WindowNotice(this, cautions != nullptr ? cautions->roomAbove() : kNoticeArea);
    }
    if (!DescriptorReserve::descriptorLeft()) {
        // Drawing and fonts need a descriptor of their own to show the notice.
        reserve.release();
    }
    noticeSettledBySave = message.settledBySave;
    notice->tell(message.text, message.consequence);
}
