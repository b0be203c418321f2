/*
 * Creates named buttons and line edits under the given parent; a maxLength of zero or less keeps
 * the line edit's own limit.
 */
#include "src/ui/Widgets.h"

#include <QLineEdit>
#include <QPushButton>

namespace kivo {

QPushButton *button(QWidget *parent, const char *objectName, const QString &caption)
{
    return named(new QPushButton(caption, parent), objectName);
}

QLineEdit *lineEdit(QWidget *parent, const char *objectName, int maxLength)
{
    auto *edit = named(new QLineEdit(parent), objectName);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

} // namespace kivo
