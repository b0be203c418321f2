#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QRadioButton;

namespace kivo {
class Session;
}

namespace kivo::repository {

// "Save Object Location": private or, for the publisher account only, public. setView() takes
// the preselection; chosenLocation() is the answer (empty when cancelled).
class TfrmFileSaveDialog1 final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFileSaveDialog1(Session &session, QWidget *parent = nullptr);

    void FormCreate();
    void setView(const QString &preselected);
    QString chosenLocation() const { return gvLocation; }
    void bSaveClick();
    void bCancelClick();

    // The publisher is recognised by a configured fragment of its e-mail address; with no
    // fragment configured nobody is.
    static bool isPublisher(const Session &session);

private:
    Session &m_session;
    QString gvLocation;
    QRadioButton *rb1;
    QRadioButton *rb2;
    QPushButton *bSave;
    QPushButton *bCancel;
};

} // namespace kivo::repository
