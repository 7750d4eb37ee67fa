#pragma once

#include <QFrame>

class QLabel;

// A message told inside the window, over the lower part of the drawing, where a message box of
// its own would need a new top-level window that the process may be unable to draw (see
// descriptor_reserve.h). It takes no keyboard focus; its button or a new message closes it.
class WindowNotice : public QFrame {
    Q_OBJECT

public:
    // area: where in the window the notice may stand; it keeps to its bottom.
    WindowNotice(QWidget* window, const QRect& area);

    void tell(const QString& message, const QString& consequence);
    // A new area, as the cautions below take more or less of the room; a notice on show moves.
    void setArea(const QRect& area);
    [[nodiscard]] QString text() const;

private:
    void place();

    QRect area_;
    QLabel* text_;
};
