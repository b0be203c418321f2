#pragma once

#include <QLatin1String>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// Building widgets the way every screen does: each gets the component name it is known by,
// which tests find it by (findChild) and a reader goes from a behaviour to its code with.
namespace kivo {

// Gives `widget` its object name and returns it.
template <typename W> W *named(W *widget, const char *objectName)
{
    widget->setObjectName(QLatin1String(objectName));
    return widget;
}

// A push button with its object name and caption.
QPushButton *button(QWidget *parent, const char *objectName, const QString &caption);
// A line edit with its object name; at most `maxLength` characters when one is given.
QLineEdit *lineEdit(QWidget *parent, const char *objectName, int maxLength = 0);

} // namespace kivo
