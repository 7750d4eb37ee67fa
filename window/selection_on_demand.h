#pragma once

class QLabel;
class QString;

// A label whose text can be selected lays it out and paints it as a document, which costs every
// keystroke that changes a result a good part of its repaint. These keep a result label a plain
// line except while a selection is made or kept in it: selectable from the left press that starts
// one until a release or a new text leaves nothing selected. It never takes the focus.
void selectableOnPress(QLabel& label);

// Shows text on label. A new text ends the selection of the old one, so the label goes back to a
// plain line first and takes the new text the cheap way.
void showOnLabel(QLabel& label, const QString& text);
