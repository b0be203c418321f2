#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QRadioButton;

namespace kivo {
class Session;
}

namespace kivo::repository {

// "Save Object Location": private or, for the publisher account only, public. gvLocation is
// the preselection before and the answer after showing it (empty when cancelled).
class TfrmFileSaveDialog1 final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFileSaveDialog1(Session &session, QWidget *parent = nullptr);

    QString gvLocation;

    void FormCreate();
    void setView();
    void bSaveClick();
    void bCancelClick();

    // The publisher is recognised by a configured fragment of its e-mail address; with no
    // fragment configured nobody is.
    static bool isPublisher(const Session &session);

private:
    Session &m_session;
    QRadioButton *rb1;
    QRadioButton *rb2;
    QPushButton *bSave;
    QPushButton *bCancel;
};

} // namespace kivo::repository
