#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kivo {

class BackgroundTasks;
class Session;

// Account settings: who is signed in, and the password change on the gateway.
class TfrmConfig1 final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConfig1(Session &session, QWidget *parent = nullptr);

    // The password change runs here; closing the window cancels it.
    BackgroundTasks &tasks() const { return *m_tasks; }

public slots:
    void bChangePassClick();

private:
    void done(int result) override;

    Session &m_session;
    BackgroundTasks *m_tasks;
    QLineEdit *m_user;
    QLineEdit *m_old;
    QLineEdit *m_new;
};

} // namespace kivo
