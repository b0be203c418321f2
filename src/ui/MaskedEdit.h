#pragma once

#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace kivo {

// A password field that shows ">" for every character, as the workbench always has.
QLineEdit *makeMaskedEdit(const QString &objectName, int maxLength, QWidget *parent);
// "View Password": checked shows the text in clear, unchecked masks it again.
void bindViewPassword(QCheckBox *box, QLineEdit *edit);
// The width a line edit needs to show `characters` characters of average width, or of ">",
// whichever is wider, with its frame and margins.
int textWidthFor(const QLineEdit &edit, int characters);

} // namespace kivo
