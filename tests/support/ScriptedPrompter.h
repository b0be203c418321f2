/*
 * Stands in for the Prompter in tests. Info and error append to their own list and to messages,
 * confirm and askYesNo append to questions, and the three choosers append their caption to
 * choosers. Answers come from the front of queues the test fills beforehand; an empty queue gives
 * the default flag, or an empty string for a chooser. Pause only records the milliseconds asked
 * for.
 */
#pragma once

#include "src/util/Prompter.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace kivo::test {

// Records every message and question; answers from scripted queues (default: OK / Yes /
// cancelled chooser). Never blocks, never sleeps.
class ScriptedPrompter final : public Prompter
{
public:
    void info(const QString &text) override
    {
        infos << text;
        messages << text;
    }
    void error(const QString &text) override
    {
        errors << text;
        messages << text;
    }
    bool confirm(const QString &text) override
    {
        questions << text;
        // Answers are used up in call order, so a test queues only those that differ from
        // defaultConfirm.
        return confirmAnswers.isEmpty() ? defaultConfirm : confirmAnswers.dequeue();
    }
    bool askYesNo(const QString &text) override
    {
        questions << text;
        return yesNoAnswers.isEmpty() ? defaultYesNo : yesNoAnswers.dequeue();
    }
    QString chooseOpenFile(const QString &caption, const QString &, const QString &) override
    {
        return nextChoice(caption);
    }
    QString chooseSaveFile(const QString &caption, const QString &, const QString &) override
    {
        return nextChoice(caption);
    }
    QString chooseFolder(const QString &caption, const QString &) override { return nextChoice(caption); }
    void pause(int milliseconds) override { pauses << milliseconds; }

    QStringList infos;
    QStringList errors;
    QStringList messages; // infos and errors in the order shown
    QStringList questions;
    QStringList choosers;
    QList<int> pauses;

    QQueue<bool> confirmAnswers;
    QQueue<bool> yesNoAnswers;
    // One queue serves all three choosers, taken in call order whatever the kind.
    QQueue<QString> fileChoices;
    bool defaultConfirm = true;
    bool defaultYesNo = true;

private:
    QString nextChoice(const QString &caption)
    {
        choosers << caption;
        return fileChoices.isEmpty() ? QString() : fileChoices.dequeue();
    }
};

} // namespace kivo::test
