#include "selection_on_demand.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QObject>

namespace {

void setSelectable(QLabel& label, bool selectable) {
    label.setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    // The toolkit gives a selectable label a click's focus; the focus belongs to the boxes alone.
    label.setFocusPolicy(Qt::NoFocus);
}

class PressWatch : public QObject {
public:
    explicit PressWatch(QLabel& label) : QObject(&label), label_(label) {
        label.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &label_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Made selectable before the label sees the press, which then starts the selection.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                setSelectable(label_, true);
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (label_.textInteractionFlags() == Qt::NoTextInteraction) {
                return false;
            }
            // The label ends the selection with this release first; a click that selected
            // nothing leaves a plain line.
            static_cast<QObject&>(label_).event(event);
            if (!label_.hasSelectedText()) {
                setSelectable(label_, false);
            }
            return true;
        default:
            return false;
        }
    }

private:
    QLabel& label_;
};

} // namespace

void selectableOnPress(QLabel& label) {
    setSelectable(label, false);
    new PressWatch(label);
}

void showOnLabel(QLabel& label, const QString& text) {
    if (text == label.text()) {
        return;
    }
    setSelectable(label, false);
    label.setText(text);
}
