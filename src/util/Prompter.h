#pragma once

#include <QString>

namespace kivo {

// Every message box, question and file chooser the logic needs goes through this contract,
// so the logic never opens a modal box itself. The workbench implements it with Qt dialogs;
// tests implement it with recorded texts and scripted answers.
class Prompter
{
public:
    virtual ~Prompter() = default;

    virtual void info(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // OK / Cancel: true for OK. Only Cancel stops.
    virtual bool confirm(const QString &text) = 0;
    // Yes / No: true for Yes.
    virtual bool askYesNo(const QString &text) = 0;

    // Empty text when the user cancels.
    virtual QString chooseOpenFile(const QString &caption, const QString &directory,
                                   const QString &filter) = 0;
    virtual QString chooseSaveFile(const QString &caption, const QString &directory,
                                   const QString &filter) = 0;
    virtual QString chooseFolder(const QString &caption, const QString &directory) = 0;

    // A deliberate wait the user sees (e.g. one second after a wrong password); tests skip it.
    virtual void pause(int milliseconds) = 0;
};

} // namespace kivo
