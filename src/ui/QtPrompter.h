/*
 * Implements the workbench's Prompter with Qt dialogs. They open over a parent widget that
 * setParent can change later; if that widget is destroyed, the QPointer turns null and the dialogs
 * open without a parent.
 */
#pragma once

#include "src/util/Prompter.h"

#include <QPointer>
#include <QWidget>

namespace kivo {

// The workbench's message boxes and file choosers.
class QtPrompter final : public Prompter
{
public:
    explicit QtPrompter(QWidget *parent = nullptr)
        : m_parent(parent)
    {
    }
    // Only the dialogs' parent changes; calls already in progress are unaffected.
    void setParent(QWidget *parent) { m_parent = parent; }

    void info(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    bool askYesNo(const QString &text) override;
    QString chooseOpenFile(const QString &caption, const QString &directory, const QString &filter) override;
    QString chooseSaveFile(const QString &caption, const QString &directory, const QString &filter) override;
    QString chooseFolder(const QString &caption, const QString &directory) override;
    void pause(int milliseconds) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace kivo
