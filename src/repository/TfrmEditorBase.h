#pragma once

#include "src/repository/EditorBase.h"
#include "src/ui/ToolScreen.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kivo {

// The widgets every document editor shares: the top bar (open, name, save, reload, reset,
// location, info, view, permanent deletion, lite display, close), the "Attributes" tab and
// the object-password panel. A kind adds its content tab(s), its input fields and its
// sections; the lifecycle itself lives in EditorBase.
class TfrmEditorBase : public ToolScreen, public EditorBase
{
    Q_OBJECT

public:
    TfrmEditorBase(Session &session, EditorKind kind, QWidget *parent = nullptr);
    ~TfrmEditorBase() override;

    using EditorBase::log;
    using ToolScreen::session;
    QString screenCaption() const override { return caption(); }

    QTabWidget *PageControl1 = nullptr;
    QPushButton *bOpen = nullptr;
    QLineEdit *eFileName = nullptr;
    QPushButton *bSave = nullptr;
    QPushButton *bReload = nullptr;
    QPushButton *bDelete = nullptr;
    QLabel *lbLocation = nullptr;
    QLabel *lbInfo = nullptr;
    QPushButton *bPassword = nullptr;
    QPushButton *bPDelete = nullptr;
    QPushButton *bLite = nullptr;
    QPushButton *bClose = nullptr;

    QComboBox *cbGroup = nullptr;
    QLineEdit *eDescription = nullptr;
    QLineEdit *ePassword = nullptr;
    QCheckBox *cbHide = nullptr;
    QLineEdit *eCreatedBy = nullptr;
    QLineEdit *eCreatedDate = nullptr;
    QLineEdit *eChangedBy = nullptr;
    QLineEdit *eChangedDate = nullptr;
    QPlainTextEdit *mLongText = nullptr;

    QFrame *pPassword = nullptr;
    QLineEdit *ePassword2 = nullptr;
    QPushButton *bOk = nullptr;
    QPushButton *bCancel = nullptr;

    // The tab caption last asked for ("caption : name").
    QString tabCaption() const { return m_tabCaption; }
    bool isClosed() const { return m_closed; }

    void bCloseClick() override;

    // The helper the repository requests of an editor whose kind keeps tasks() for commands of
    // its own run on (see below); made when first asked for.
    BackgroundTasks &repositoryRequests();

signals:
    void tabCaptionChanged(const QString &caption);

protected:
    // A kind's content tab; the first added is the one Open brings to front.
    void addContentTab(QWidget *page, const QString &title);
    // Fields on which the editor keys (F8, F5, Ctrl+S, Ctrl+D) work, besides the name.
    void watchKeys(QWidget *field);
    // Shows or hides the kind's content and enables or disables its actions.
    virtual void showContent(bool shown) = 0;
    // Called after the common state was applied, for kind widgets that follow it.
    virtual void applyKindState(const EditorUiState &) {}
    static void maskPassword(QLineEdit *field, bool masked);
    // Input rules of the fields.
    static void forceUpperCase(QLineEdit *field);
    static void digitsOnly(QLineEdit *field, int maxLength);
    // A memo's text with CR LF line ends, as documents and the gateway keep multi-line text.
    static QString memoText(const QPlainTextEdit *memo);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Open, Reload, Save and Delete run on repositoryRequests(), off the user-interface thread:
    // while one runs the whole screen shows it (controls disabled, busy cursor, Cancel), and the
    // kind's own commands on tasks() keep their own running state. A kind opts in with
    //     BackgroundTasks *repositoryTasks() override { return &repositoryRequests(); }

    // view hooks
    QString location() const override;
    void setLocation(const QString &location) override;
    QString fileName() const override;
    void setFileName(const QString &name) override;
    DocumentAttributes attributes() const override;
    void setAttributes(const DocumentAttributes &attributes) override;
    QString enteredPassword() const override;
    void clearEnteredPassword() override;
    void uiStateChanged() override;
    void bringTabToFront(EditorTab tab) override;
    void setTabCaption(const QString &caption) override;
    void focusFileName() override;
    void closeScreen() override;

private:
    void buildTopBar();
    void buildAttributesTab();
    void buildPasswordPanel();
    void centrePasswordPanel();

    std::unique_ptr<repository::RepositoryDialogs> m_qtDialogs;
    BackgroundTasks *m_repositoryRequests = nullptr;
    QString m_tabCaption;
    bool m_closed = false;
};

} // namespace kivo
