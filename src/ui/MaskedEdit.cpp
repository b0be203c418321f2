/*
 * Provides password fields that mask each character with ">". A QProxyStyle replaces only the
 * password-character hint and forwards every other hint to the base style. The helpers also size
 * an edit to a character count and bind a check box that switches the echo mode between masked and
 * clear.
 */
#include "src/ui/MaskedEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>

namespace kivo {

namespace {

class MaskStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return int('>');
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *maskStyle()
{
    // One style is shared by every masked field and owned by qApp. The QPointer lets a deleted
    // style be created again on the next call.
    static QPointer<QStyle> style;
    if (!style) {
        style = new MaskStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

QLineEdit *makeMaskedEdit(const QString &objectName, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setMaxLength(maxLength);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyle(maskStyle());
    return edit;
}

int textWidthFor(const QLineEdit &edit, int characters)
{
    const QFontMetrics metrics(edit.font());
    // Uses the wider of the average glyph and ">" so that the masked text fits as well as clear
    // text.
    const int perCharacter = qMax(metrics.averageCharWidth(), metrics.horizontalAdvance(QLatin1Char('>')));
    // Frame, text margins and the cursor.
    return perCharacter * characters + 16;
}

void bindViewPassword(QCheckBox *box, QLineEdit *edit)
{
    QObject::connect(box, &QCheckBox::toggled, edit, [edit](bool clear) {
        edit->setEchoMode(clear ? QLineEdit::Normal : QLineEdit::Password);
    });
}

} // namespace kivo
