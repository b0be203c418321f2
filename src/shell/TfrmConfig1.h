#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kivo {

class Session;

// Account settings: who is signed in, and the password change on the gateway.
class TfrmConfig1 final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConfig1(Session &session, QWidget *parent = nullptr);

public slots:
    void bChangePassClick();

private:
    Session &m_session;
    QLineEdit *m_user;
    QLineEdit *m_old;
    QLineEdit *m_new;
};

} // namespace kivo
