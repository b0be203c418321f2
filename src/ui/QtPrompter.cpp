/*
 * Implements Prompter with modal QMessageBox and QFileDialog calls, all parented to m_parent and
 * captioned "KIVO". Each call blocks until the user answers. The file choosers return an empty
 * string when the user cancels.
 */
#include "src/ui/QtPrompter.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

namespace kivo {

namespace {
// The message boxes' caption; the application sets no display name (it would be appended to
// every window's caption).
QString title()
{
    return QStringLiteral("KIVO");
}
} // namespace

void QtPrompter::info(const QString &text)
{
    QMessageBox::information(m_parent, title(), text);
}

void QtPrompter::error(const QString &text)
{
    QMessageBox::critical(m_parent, title(), text);
}

bool QtPrompter::confirm(const QString &text)
{
    // Ok is the default button; any answer other than Ok returns false.
    return QMessageBox::question(m_parent, title(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

bool QtPrompter::askYesNo(const QString &text)
{
    // Yes is the default; anything other than Yes counts as no.
    return QMessageBox::question(m_parent, title(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

QString QtPrompter::chooseOpenFile(const QString &caption, const QString &directory, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, directory, filter);
}

QString QtPrompter::chooseSaveFile(const QString &caption, const QString &directory, const QString &filter)
{
    return QFileDialog::getSaveFileName(m_parent, caption, directory, filter);
}

QString QtPrompter::chooseFolder(const QString &caption, const QString &directory)
{
    return QFileDialog::getExistingDirectory(m_parent, caption, directory);
}

void QtPrompter::pause(int milliseconds)
{
    // Keep painting while the user waits, but take no clicks meanwhile.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace kivo
