#pragma once

#include "ConfigLinks.h"
#include "ConfigModel.h"
#include "EngineLimits.h"
#include "FrameDialogs.h"
#include "UsersPage.h"

#include <QDialog>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace tintor
{

class ConfigModel;

// The configuration screen: shows the settings object's values in its pages, and hands OK,
// Close, Default and the page buttons to it. Always reached through the login and shown
// modally (runVisit); its window position is kept under its window key.
class TFrmSettings : public QDialog
{
    Q_OBJECT
public:
    TFrmSettings(ConfigModel &model, const FrameDialogs &dialogs, QWidget *parent = nullptr);
    ~TFrmSettings() override;

    void setOpeners(ConfigScreenOpeners *openers);

    // The press link on the OPC page, as the press output reports it: ImgPrintCon while the link
    // is shown connected, lError the text of the last failure (empty: none).
    void showPressLink(bool connectedShown);
    void showPressError(const QString &text);
    ConfigModel &model() { return model_; }

    // One visit: shows the screen modally and runs what follows its close (normal: settings
    // loaded again; database missing: message 75, login, the screen once more or the end of the
    // program; first start: message 77, the program then restarts).
    // With onHeadLocation the screen opens on the head location page (the console does so for
    // a newly found head) instead of the pages last used.
    void runVisit(bool onHeadLocation = false);

    // Pages and page controls.
    QTabWidget *PageControl = nullptr;
    QWidget *tsUser = nullptr;
    QWidget *tsCustomer = nullptr;
    QWidget *tsService = nullptr;
    QTabWidget *PageControlService = nullptr;
    QWidget *tsPrintsystem = nullptr;
    QWidget *tsHeadLocation = nullptr;
    QWidget *tsMeasSys = nullptr;
    QWidget *tsLaf = nullptr;
    QWidget *tsExtra = nullptr;
    QWidget *tsError = nullptr;
    QTabWidget *PageControlSystem = nullptr;
    QTabWidget *pageInterface = nullptr;
    QTabWidget *pcCustomer = nullptr;

    // Bottom panel and the Customer page's buttons.
    QPushButton *btnCancel = nullptr;
    QPushButton *btnLog = nullptr;
    QPushButton *btnControl = nullptr;
    QPushButton *btnSim = nullptr;
    QPushButton *btnServiceOK = nullptr;
    QPushButton *btnDetail = nullptr;
    QPushButton *btnSerialTest = nullptr; // the serial channel's "Test"
    QPushButton *bntDefault = nullptr;

    // Users page.
    QLabel *lCurrentUser = nullptr;
    QListWidget *lBUser = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnChange = nullptr;
    QPushButton *btnDelete = nullptr;
    QLineEdit *eNewUser = nullptr;
    QLineEdit *ePass1 = nullptr;
    QLineEdit *ePass2 = nullptr;
    QComboBox *cbGroup = nullptr;
    QPushButton *btnUserOK = nullptr;

    // Grids, head location, logo.
    QTableWidget *sgPaper = nullptr;
    QTableWidget *sgError = nullptr;
    QLineEdit *E[HeadPositions] = {};
    QListWidget *HeadList = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QLabel *ImgLogo = nullptr;

    // OPC page: the press link.
    QLabel *ImgPrintCon = nullptr;
    QLabel *lError = nullptr;
    QComboBox *cbLang = nullptr;

    // Handlers (also pressed by tests).
    void btnServiceOKClick();
    void btnCancelClick();
    void bntDefaultClick();
    void btnNewClick();
    void btnChangeClick();
    void btnUserOKClick();
    void btnDeleteClick();
    void btnUploadClick(const QString &file);
    void btnClearImageClick();
    void BitBtn1Click();

    // The head location page again (the heads found on the link changed).
    void refreshHeadLocation() { showHeadLocation(); }

    // The settings object's values into the controls, and back.
    void showValues();
    void takeValues();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildUsersPage();
    QWidget *buildPrintSystemPage();
    QWidget *buildHeadLocationPage();
    QWidget *buildMeasurementPage();
    QWidget *buildMiscellaneousPage();
    QWidget *buildDatabasePage();
    QWidget *buildErrorPage();
    QWidget *buildLookAndFeelPage();
    QWidget *buildSubstratePage();

    QLineEdit *addEdit(QWidget *parent, QFormLayout *form, const char *name);
    QCheckBox *addCheck(QWidget *parent, const char *name);
    QComboBox *addList(QWidget *parent, QFormLayout *form, const char *name);
    QGroupBox *addRadioGroup(QWidget *parent, const char *name);
    QPushButton *addButton(QWidget *parent, const QString &name, const QString &caption, int tag = 0);
    void folderButton(QLineEdit *edit);

    void applyRights();
    void showUsers();
    void showEditArea();
    void showPaper();
    void paperCellChanged(int row, int column);
    void showErrors();
    QString errorCell(int row, int column) const;
    void fillErrorNumber(int row);
    void errorCellChanged(int row, int column);
    void errorGridLeft();
    void showHeadLocation();
    void showLogo();
    void densOnlyChanged();
    void pressTypeChanged();
    void channelTicked(QCheckBox *box);
    void selectChannelPage();
    void focusControl(const QString &name);
    void showOpener(QPushButton *button);
    void storePages();

    ConfigModel &model_;
    const FrameDialogs &dialogs_;
    ConfigScreenOpeners *openers_ = nullptr; // none: every opener button stays disabled
    std::optional<UserAccounts> accounts_;
    std::unique_ptr<UsersPage> users_;
    bool processingOk_ = false;
    bool fillingPaper_ = false;
    bool fillingErrors_ = false;
    bool storingError_ = false;
    bool showingValues_ = false;
    bool openedOnHeadLocation_ = false;
};

} // namespace tintor
