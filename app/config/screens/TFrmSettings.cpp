/*
 * The modal configuration dialog: it builds tabbed pages whose widgets carry the object names of
 * the configuration controls, copies model values into them with showValues and back with
 * takeValues, and lets OK hand everything to ConfigModel::ok. The users tab works through a
 * UsersPage rebuilt on each showing, the substrate and error grids mirror the model's PaperGrid
 * and error rows, and head positions are filled by dragging serials from a list. Flags such as
 * showingValues_, fillingPaper_, fillingErrors_, storingError_ and processingOk_ keep the widgets'
 * change signals from reacting to the dialog's own updates.
 */
#include "TFrmSettings.h"

#include "AppTermination.h"
#include "ConfigModel.h"
#include "LanguageTexts.h"
#include "LoginSession.h"
#include "LoginSettings.h"
#include "LogoPicture.h"
#include "OperatorDialogs.h"
#include "ProcessFlags.h"
#include "ScreenLook.h"
#include "Settings.h"
#include "TFrmPass.h"
#include "Tag.h"
#include "TfrmKeyboard.h"
#include "WindowState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

namespace tintor
{

namespace
{

QString caption(const char *control)
{
    // A control without a definition uses its object name as its caption.
    const ConfigControl *definition = findConfigControl(QLatin1String(control));
    return definition ? QString::fromUtf8(definition->caption) : QString::fromLatin1(control);
}

QWidget *page(const char *name)
{
    auto *widget = new QWidget;
    // Page object names let focusControl and findChild reach widgets on them.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

void addTab(QTabWidget *tabs, QWidget *widget, const QString &text, int tag = 0)
{
    tabs->addTab(widget, text);
    widget->setAccessibleName(text);
    // Tag 0 means the widget gets no tag.
    if (tag)
        SetTag(widget, tag);
}

// The substrate grid always shows at least this many rows.
constexpr int paperRowsShown = 30;

} // namespace

TFrmSettings::TFrmSettings(ConfigModel &model, const FrameDialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , model_(model)
    , dialogs_(dialogs)
{
    setObjectName(QStringLiteral("FrmSettings"));
    setModal(true);
    build();
    // Values replaced by the model are redrawn at once only while the dialog is open; showEvent
    // redraws them anyway.
    connect(&model_, &ConfigModel::valuesReplaced, this, [this] {
        if (isVisible())
            showValues();
    });
    connect(&model_, &ConfigModel::focusRequested, this, &TFrmSettings::focusControl);
    // On a language change the title takes message 162, the language list follows the new code,
    // and the substrate headers of columns 1 to 4 take messages 100 to 103.
    connect(&model_.context().texts, &LanguageTexts::languageApplied, this, [this](int code) {
        setWindowTitle(QStringLiteral("Tintor - ") + model_.context().message(162));
        cbLang->setCurrentIndex(languagePosition(code));
        for (int column = 1; column <= 4; ++column)
            sgPaper->setHorizontalHeaderItem(
                column, new QTableWidgetItem(model_.context().message(99 + column)));
    });
}

TFrmSettings::~TFrmSettings() = default;

void TFrmSettings::setOpeners(ConfigScreenOpeners *openers)
{
    openers_ = openers;
    // The openers can be set at any time, so each opener button is re-checked right away.
    for (QPushButton *button : { btnLog, btnControl, btnSim, btnDetail, btnSerialTest })
        showOpener(button);
}

// A button whose screen is not in the program is disabled and says why, to the pointer and to
// assistive technology; its language hint comes back once the screen can be opened.
void TFrmSettings::showOpener(QPushButton *button)
{
    // Readable names of the screens behind each opener button, keyed by the buttons' object names
    // and translated at use.
    static const QHash<QString, const char *> screens {
        { QStringLiteral("btnLog"), QT_TR_NOOP("the log viewer") },
        { QStringLiteral("btnControl"), QT_TR_NOOP("the ink control screen") },
        { QStringLiteral("btnSim"), QT_TR_NOOP("the simulation screen") },
        { QStringLiteral("btnDetail"), QT_TR_NOOP("the service screen") },
        { QStringLiteral("btnSerialTest"), QT_TR_NOOP("the serial output") },
    };
    const bool available = openers_ && openers_->canOpen(button->objectName());
    button->setEnabled(available);
    const QString reason = available ? QString()
                                     : tr("Not available: %1 is not part of this program yet.")
                                           .arg(tr(screens.value(button->objectName())));
    // The unavailableReason property remembers whether the tooltip currently holds a reason. The
    // original tooltip is saved as languageHint only on the change from available to unavailable,
    // so a second call does not overwrite it with the reason, and it is put back once the button
    // is available again.
    const bool wasUnavailable = !button->property("unavailableReason").toString().isEmpty();
    if (available && wasUnavailable)
        button->setToolTip(button->property("languageHint").toString());
    else if (!available && !wasUnavailable)
        button->setProperty("languageHint", button->toolTip());
    if (!available)
        button->setToolTip(reason);
    // The accessible description is always set, emptied when the button works.
    button->setAccessibleDescription(reason);
    button->setProperty("unavailableReason", reason);
}

// --- Building -------------------------------------------------------------------------------

QLineEdit *TFrmSettings::addEdit(QWidget *parent, QFormLayout *form, const char *name)
{
    // Each edit gets the dialog's event filter, which opens the on-screen keyboard on touch
    // screens.
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(caption(name));
    edit->installEventFilter(this);
    if (form) {
        auto *label = new QLabel(caption(name), parent);
        label->setBuddy(edit);
        form->addRow(label, edit);
    }
    return edit;
}

QCheckBox *TFrmSettings::addCheck(QWidget *parent, const char *name)
{
    auto *box = new QCheckBox(caption(name), parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption(name));
    return box;
}

QComboBox *TFrmSettings::addList(QWidget *parent, QFormLayout *form, const char *name)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(caption(name));
    // The name must be defined in the control table, because its definition is dereferenced to
    // fill the entries.
    list->addItems(controlEntries(*findConfigControl(QLatin1String(name))));
    if (form) {
        auto *label = new QLabel(caption(name), parent);
        label->setBuddy(list);
        form->addRow(label, list);
    }
    return list;
}

QGroupBox *TFrmSettings::addRadioGroup(QWidget *parent, const char *name)
{
    auto *group = new QGroupBox(caption(name), parent);
    group->setObjectName(QLatin1String(name));
    group->setAccessibleName(caption(name));
    auto *layout = new QVBoxLayout(group);
    int index = 0;
    for (const QString &entry : controlEntries(*findConfigControl(QLatin1String(name)))) {
        auto *radio = new QRadioButton(entry, group);
        // Radio buttons are named after their group plus a running index; showValues and
        // takeValues match them by their order among the group's children.
        radio->setObjectName(QLatin1String(name) + QString::number(index++));
        radio->setAccessibleName(entry);
        layout->addWidget(radio);
    }
    return group;
}

QPushButton *TFrmSettings::addButton(QWidget *parent, const QString &name, const QString &text, int tag)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    if (tag)
        SetTag(button, tag);
    return button;
}

void TFrmSettings::build()
{
    setWindowTitle(QStringLiteral("Tintor - Configuration"));
    // The dialog has a fixed size.
    setFixedSize(900, 660);
    auto *outer = new QVBoxLayout(this);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setAccessibleName(QStringLiteral("Configuration pages"));
    outer->addWidget(PageControl, 1);

    tsUser = buildUsersPage();
    addTab(PageControl, tsUser, QStringLiteral("User"), 1500);

    // "Customer": the program's pages and the Advanced and Default buttons.
    tsCustomer = page("tsCustomer");
    auto *customerLayout = new QVBoxLayout(tsCustomer);
    PageControlService = new QTabWidget(tsCustomer);
    PageControlService->setObjectName(QStringLiteral("PageControlService"));
    PageControlService->setAccessibleName(QStringLiteral("Customer pages"));
    customerLayout->addWidget(PageControlService, 1);
    tsPrintsystem = buildPrintSystemPage();
    addTab(PageControlService, tsPrintsystem, QStringLiteral("Press configuration"), 1503);
    tsHeadLocation = buildHeadLocationPage();
    addTab(PageControlService, tsHeadLocation, QStringLiteral("Meas. Head Location"), 1504);
    tsMeasSys = buildMeasurementPage();
    addTab(PageControlService, tsMeasSys, QStringLiteral("Measurement"), 1505);
    tsLaf = buildMiscellaneousPage();
    addTab(PageControlService, tsLaf, QStringLiteral("Miscellaneous"), 1506);
    tsExtra = buildDatabasePage();
    addTab(PageControlService, tsExtra, QStringLiteral("Database"), 1507);
    tsError = buildErrorPage();
    addTab(PageControlService, tsError, QStringLiteral("Errors"));
    // The errors page is built and wired but its tab is hidden.
    PageControlService->setTabVisible(PageControlService->indexOf(tsError), false);
    auto *customerButtons = new QHBoxLayout;
    btnDetail = addButton(tsCustomer, QStringLiteral("btnDetail"), QStringLiteral("Advanced"), 1513);
    bntDefault = addButton(tsCustomer, QStringLiteral("bntDefault"), QStringLiteral("Default"), 1514);
    customerButtons->addWidget(btnDetail);
    customerButtons->addWidget(bntDefault);
    customerButtons->addStretch();
    customerLayout->addLayout(customerButtons);
    addTab(PageControl, tsCustomer, QStringLiteral("Customer"), 1501);

    // "Service": look and feel, substrates.
    tsService = page("tsService");
    auto *serviceLayout = new QVBoxLayout(tsService);
    pcCustomer = new QTabWidget(tsService);
    pcCustomer->setObjectName(QStringLiteral("pcCustomer"));
    pcCustomer->setAccessibleName(QStringLiteral("Service pages"));
    serviceLayout->addWidget(pcCustomer);
    // "Look && Feel" shows a single ampersand.
    addTab(pcCustomer, buildLookAndFeelPage(), QStringLiteral("Look && Feel"));
    // The tab text needs a doubled ampersand to show one; the accessible name takes the plain
    // text.
    pcCustomer->widget(0)->setAccessibleName(QStringLiteral("Look & Feel"));
    addTab(pcCustomer, buildSubstratePage(), QStringLiteral("Substrate"));
    addTab(PageControl, tsService, QStringLiteral("Service"), 1502);

    // Bottom panel.
    auto *bottom = new QHBoxLayout;
    btnCancel = addButton(this, QStringLiteral("btnCancel"), QStringLiteral("Close"), 1508);
    btnLog = addButton(this, QStringLiteral("btnLog"), QStringLiteral("Statistics"), 1509);
    btnControl = addButton(this, QStringLiteral("btnControl"), QStringLiteral("Control"), 1510);
    btnSim = addButton(this, QStringLiteral("btnSim"), QStringLiteral("Simulation"), 1511);
    btnServiceOK = addButton(this, QStringLiteral("btnServiceOK"), QStringLiteral("OK"), 1512);
    // OK is the default button and the other bottom buttons are not auto-default, so Enter in a
    // field saves the whole configuration.
    btnServiceOK->setDefault(true);
    for (QPushButton *button : { btnCancel, btnLog, btnControl, btnSim }) {
        button->setAutoDefault(false);
        look::styleImageButton(button, 18);
        button->setMinimumSize(112, 38);
        bottom->addWidget(button);
    }
    look::styleImageButton(btnServiceOK, 18);
    btnServiceOK->setMinimumSize(112, 38);
    bottom->addStretch();
    bottom->addWidget(btnServiceOK);
    outer->addLayout(bottom);

    connect(btnServiceOK, &QPushButton::clicked, this, &TFrmSettings::btnServiceOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmSettings::btnCancelClick);
    connect(bntDefault, &QPushButton::clicked, this, &TFrmSettings::bntDefaultClick);
    using Open = void (ConfigScreenOpeners::*)();
    // The four opener buttons share one connection pattern: the member pointer is copied into each
    // lambda and called on the current openers, which may be null.
    for (const auto &[button, open] :
        { std::pair<QPushButton *, Open> { btnLog, &ConfigScreenOpeners::openStatistics },
            { btnControl, &ConfigScreenOpeners::openControl },
            { btnSim, &ConfigScreenOpeners::openSimulation },
            { btnDetail, &ConfigScreenOpeners::openAdvanced } })
        connect(button, &QPushButton::clicked, this, [this, open = open] {
            if (openers_)
                (openers_->*open)();
        });
    // Every switch to the users tab rebuilds the users page from the database.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl->widget(index) == tsUser)
            showUsers();
    });
}

QWidget *TFrmSettings::buildUsersPage()
{
    QWidget *widget = page("tsUser");
    auto *layout = new QGridLayout(widget);
    lCurrentUser = new QLabel(widget);
    lCurrentUser->setFont(look::arialPx(16, true));
    lCurrentUser->setObjectName(QStringLiteral("lCurrentUser"));
    lCurrentUser->setAccessibleName(QStringLiteral("Current user"));
    layout->addWidget(lCurrentUser, 0, 0, 1, 3);
    lBUser = new QListWidget(widget);
    lBUser->setObjectName(QStringLiteral("lBUser"));
    lBUser->setAccessibleName(QStringLiteral("Users"));
    layout->addWidget(lBUser, 1, 0, 4, 1);
    btnNew = addButton(widget, QStringLiteral("btnNew"), QStringLiteral("New"), 1515);
    btnChange = addButton(widget, QStringLiteral("btnChange"), QStringLiteral("Change"), 1516);
    btnDelete = addButton(widget, QStringLiteral("btnDelete"), QStringLiteral("Delete"));
    layout->addWidget(btnNew, 1, 1);
    layout->addWidget(btnChange, 2, 1);
    layout->addWidget(btnDelete, 3, 1);

    auto *edit = new QGroupBox(QStringLiteral("User"), widget);
    edit->setObjectName(QStringLiteral("gbUserEdit"));
    auto *form = new QFormLayout(edit);
    eNewUser = new QLineEdit(edit);
    eNewUser->setObjectName(QStringLiteral("eNewUser"));
    eNewUser->setAccessibleName(QStringLiteral("User name"));
    eNewUser->installEventFilter(this);
    auto *userLabel = new QLabel(QStringLiteral("User name"), edit);
    userLabel->setBuddy(eNewUser);
    form->addRow(userLabel, eNewUser);
    ePass1 = new QLineEdit(edit);
    ePass1->setObjectName(QStringLiteral("ePass1"));
    ePass1->setEchoMode(QLineEdit::Password);
    ePass1->setAccessibleName(QStringLiteral("Password"));
    ePass1->installEventFilter(this);
    auto *passLabel = new QLabel(QStringLiteral("Password"), edit);
    passLabel->setBuddy(ePass1);
    form->addRow(passLabel, ePass1);
    ePass2 = new QLineEdit(edit);
    ePass2->setObjectName(QStringLiteral("ePass2"));
    ePass2->setEchoMode(QLineEdit::Password);
    ePass2->setAccessibleName(QStringLiteral("Confirm password"));
    ePass2->installEventFilter(this);
    auto *confirmLabel = new QLabel(QStringLiteral("Confirm password"), edit);
    confirmLabel->setBuddy(ePass2);
    form->addRow(confirmLabel, ePass2);
    cbGroup = new QComboBox(edit);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbGroup->setAccessibleName(QStringLiteral("Group"));
    cbGroup->addItems({ QStringLiteral("Admin"), QStringLiteral("User") });
    auto *groupLabel = new QLabel(QStringLiteral("Group"), edit);
    groupLabel->setBuddy(cbGroup);
    form->addRow(groupLabel, cbGroup);
    btnUserOK = addButton(edit, QStringLiteral("btnUserOK"), QStringLiteral("OK"));
    // The screen's own OK saves every page; this one only the user being edited.
    btnUserOK->setAccessibleName(QStringLiteral("Save user"));
    btnUserOK->setAutoDefault(false);
    form->addRow(btnUserOK);
    layout->addWidget(edit, 1, 2, 4, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 2);
    layout->setRowStretch(4, 1);

    // Selecting a row updates the page's selection and whether that user may be changed by the
    // logged-in user.
    connect(lBUser, &QListWidget::currentRowChanged, this, [this](int row) {
        if (users_) {
            users_->select(row);
            btnChange->setEnabled(users_->changeEnabled());
        }
    });
    connect(btnNew, &QPushButton::clicked, this, &TFrmSettings::btnNewClick);
    connect(btnChange, &QPushButton::clicked, this, &TFrmSettings::btnChangeClick);
    connect(btnUserOK, &QPushButton::clicked, this, &TFrmSettings::btnUserOKClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmSettings::btnDeleteClick);
    return widget;
}

QWidget *TFrmSettings::buildPrintSystemPage()
{
    QWidget *widget = page("tsPrintsystem");
    auto *layout = new QGridLayout(widget);

    auto *system = new QGroupBox(QStringLiteral("System"), widget);
    system->setObjectName(QStringLiteral("gbSystem"));
    auto *systemForm = new QFormLayout(system);
    addList(system, systemForm, "cbMk");
    addList(system, systemForm, "cbV");
    auto *pressType = addList(system, systemForm, "cbPressType");
    addList(system, systemForm, "cbDirection");
    layout->addWidget(system, 0, 0);
    // Programmatic changes during showValues are ignored, because showValues fills the direction
    // list itself.
    connect(pressType, &QComboBox::currentIndexChanged, this, [this] {
        if (!showingValues_)
            pressTypeChanged();
    });

    auto *connection = new QGroupBox(QStringLiteral("Connection"), widget);
    connection->setObjectName(QStringLiteral("gbConnection"));
    auto *connectionLayout = new QVBoxLayout(connection);
    auto *connected = addCheck(connection, "cbSystem");
    connectionLayout->addWidget(connected);
    pageInterface = new QTabWidget(connection);
    pageInterface->setObjectName(QStringLiteral("pageInterface"));
    pageInterface->setAccessibleName(QStringLiteral("Press channel"));
    connectionLayout->addWidget(pageInterface);

    QWidget *serial = page("tsSerial");
    auto *serialForm = new QFormLayout(serial);
    auto *checkSerial = addCheck(serial, "CheckSerial");
    checkSerial->setAccessibleName(QStringLiteral("Serial active"));
    serialForm->addRow(checkSerial);
    addList(serial, serialForm, "cbComPort");
    addList(serial, serialForm, "cbBaud");
    btnSerialTest = new QPushButton(QStringLiteral("Test"), serial);
    btnSerialTest->setObjectName(QStringLiteral("btnSerialTest"));
    btnSerialTest->setToolTip(QStringLiteral("Send test"));
    btnSerialTest->setAccessibleName(QStringLiteral("Serial test"));
    btnSerialTest->setAutoDefault(false);
    serialForm->addRow(btnSerialTest);
    // The typed port and speed are copied into the model first so the test uses them before OK.
    connect(btnSerialTest, &QPushButton::clicked, this, [this] {
        takeValues();
        if (openers_)
            openers_->testSerial();
    });
    addTab(pageInterface, serial, QStringLiteral("Serial"));

    QWidget *ethernet = page("tsEthernet");
    auto *ethernetForm = new QFormLayout(ethernet);
    auto *checkEthernet = addCheck(ethernet, "CheckEthernet");
    checkEthernet->setAccessibleName(QStringLiteral("Ethernet active"));
    ethernetForm->addRow(checkEthernet);
    for (const char *name : { "eReadTag", "eIP", "eSlot", "eLogixTime", "eQty" })
        addEdit(ethernet, ethernetForm, name);
    addTab(pageInterface, ethernet, QStringLiteral("Ethernet"));
    // The Ethernet page (index 1) is built but hidden.
    pageInterface->setTabVisible(1, false);

    QWidget *opc = page("tsOPC");
    auto *opcForm = new QFormLayout(opc);
    auto *checkOpc = addCheck(opc, "CheckOPC");
    checkOpc->setAccessibleName(QStringLiteral("OPC active"));
    opcForm->addRow(checkOpc);
    ImgPrintCon = new QLabel(opc);
    ImgPrintCon->setObjectName(QStringLiteral("ImgPrintCon"));
    ImgPrintCon->setPixmap(look::pressLink(true));
    ImgPrintCon->setAccessibleName(QStringLiteral("Print System connected"));
    ImgPrintCon->hide();
    opcForm->addRow(ImgPrintCon);
    lError = new QLabel(opc);
    lError->setObjectName(QStringLiteral("lError"));
    lError->setWordWrap(true);
    lError->setStyleSheet(QStringLiteral("color: red;"));
    lError->setAccessibleName(QStringLiteral("Print System error"));
    opcForm->addRow(lError);
    addTab(pageInterface, opc, QStringLiteral("OPC Data Access Server"));
    layout->addWidget(connection, 0, 1);
    // Ticking a channel box unticks the other two.
    for (QCheckBox *box : { checkSerial, checkEthernet, checkOpc })
        connect(box, &QCheckBox::clicked, this, [this, box] { channelTicked(box); });
    // Both the connection box and the OPC box tell the model they were clicked.
    for (QCheckBox *box : { connected, checkOpc })
        connect(box, &QCheckBox::clicked, &model_, &ConfigModel::pressBoxClicked);
    // Unticking the connection hides the Control button at once; showValues sets it from the model
    // otherwise.
    connect(connected, &QCheckBox::toggled, this, [this](bool on) {
        if (!showingValues_ && !on)
            btnControl->setVisible(false);
    });

    PageControlSystem = new QTabWidget(widget);
    PageControlSystem->setObjectName(QStringLiteral("PageControlSystem"));
    PageControlSystem->setAccessibleName(QStringLiteral("Press control pages"));
    QWidget *general = page("tsGeneral");
    auto *generalLayout = new QHBoxLayout(general);
    auto *generalForm = new QFormLayout;
    addEdit(general, generalForm, "eSendTime");
    auto *densOnly = addCheck(general, "checkDensOnly");
    generalForm->addRow(densOnly);
    generalLayout->addLayout(generalForm);
    generalLayout->addWidget(addRadioGroup(general, "rgSolid"));
    addTab(PageControlSystem, general, QStringLiteral("General"));
    // Changing "densities only" shows or hides the control pages; skipped while values are being
    // shown.
    connect(densOnly, &QCheckBox::toggled, this, [this] {
        if (!showingValues_)
            densOnlyChanged();
    });

    struct ControlPage {
        const char *name;
        const char *title;
        std::initializer_list<const char *> edits;
        const char *check;
    };
    // Anilox, Cylinder and Viscosity become tabs 1 to 3 after General; densOnlyChanged hides
    // exactly those indices.
    const ControlPage pages[] = {
        { "tsAnilox", "Anilox", { "eAniloxLength", "eAniloxDelta" }, "CheckAnilox" },
        { "tsCylinder", "Cylinder", { "eCylinderLength", "eCylinderDelta" }, "CheckCylinder" },
        { "tsViscosity", "Viscosity", { "eViscLength", "eViscMin", "eViscMax", "eViscDelta" }, "CheckVisc" },
    };
    for (const ControlPage &control : pages) {
        QWidget *controlPage = page(control.name);
        auto *form = new QFormLayout(controlPage);
        auto *active = addCheck(controlPage, control.check);
        active->setAccessibleName(QLatin1String(control.title) + QStringLiteral(" active"));
        form->addRow(active);
        for (const char *edit : control.edits) {
            QLineEdit *field = addEdit(controlPage, form, edit);
            field->setAccessibleName(QLatin1String(control.title) + QLatin1Char(' ') + caption(edit));
        }
        addTab(PageControlSystem, controlPage, QLatin1String(control.title));
    }
    layout->addWidget(PageControlSystem, 1, 0, 1, 2);
    return widget;
}

QWidget *TFrmSettings::buildHeadLocationPage()
{
    QWidget *widget = page("tsHeadLocation");
    auto *layout = new QGridLayout(widget);
    auto *positions = new QGroupBox(QStringLiteral("Positions"), widget);
    auto *form = new QFormLayout(positions);
    // Head position fields are read-only but accept drops; the event filter handles dragging,
    // dropping and double clicks on them, and the tag carries the 1-based position.
    for (int i = 0; i < HeadPositions; ++i) {
        E[i] = new QLineEdit(positions);
        E[i]->setObjectName(QStringLiteral("E%1").arg(i + 1));
        SetTag(E[i], i + 1);
        E[i]->setReadOnly(true);
        E[i]->setAcceptDrops(true);
        E[i]->setAccessibleName(QStringLiteral("Head position %1").arg(i + 1));
        E[i]->installEventFilter(this);
        auto *label = new QLabel(QStringLiteral("Head %1").arg(i + 1), positions);
        label->setBuddy(E[i]);
        form->addRow(label, E[i]);
    }
    layout->addWidget(positions, 0, 0);
    HeadList = new QListWidget(widget);
    HeadList->setObjectName(QStringLiteral("HeadList"));
    HeadList->setAccessibleName(QStringLiteral("Heads found"));
    // The found heads are the drag source that the position fields accept.
    HeadList->setDragEnabled(true);
    layout->addWidget(HeadList, 0, 1);
    BitBtn1 = addButton(widget, QStringLiteral("BitBtn1"), QStringLiteral("Refresh"));
    layout->addWidget(BitBtn1, 1, 1);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmSettings::BitBtn1Click);
    return widget;
}

QWidget *TFrmSettings::buildMeasurementPage()
{
    QWidget *widget = page("tsMeasSys");
    auto *layout = new QHBoxLayout(widget);
    auto *scan = new QGroupBox(QStringLiteral("Scan"), widget);
    auto *scanForm = new QFormLayout(scan);
    for (const char *name : { "eMaxColorDelta", "eCheckBlack", "eScanTime", "eScantimeout" })
        addEdit(scan, scanForm, name);
    layout->addWidget(scan, 1, Qt::AlignTop);
    auto *full = new QGroupBox(QStringLiteral("Full Scan"), widget);
    auto *fullForm = new QFormLayout(full);
    addList(full, fullForm, "cbWaveRange");
    layout->addWidget(full, 1, Qt::AlignTop);
    return widget;
}

QWidget *TFrmSettings::buildMiscellaneousPage()
{
    QWidget *widget = page("tsLaf");
    auto *layout = new QGridLayout(widget);
    auto *numbers = new QFormLayout;
    for (const char *name : { "eMaxMemo", "eUpdateInterval", "eMaxColBuf", "eCustomer", "eCont", "eMinLength",
             "eDev", "eStop", "eMaxDevCount", "seKeybSize", "eErrRep" })
        addEdit(widget, numbers, name);
    layout->addLayout(numbers, 0, 0, 2, 1);
    auto *boxes = new QVBoxLayout;
    for (const char *name : { "cbShutdown", "cbShowStrips", "cbShowLoad", "cbTouchScreen", "cbShowDE",
             "cbLampSound", "cbLampOn", "cbCheckHeads", "cbRawDensity" })
        boxes->addWidget(addCheck(widget, name));
    boxes->addStretch();
    layout->addLayout(boxes, 0, 1);
    auto *tools = new QGroupBox(QStringLiteral("Tools"), widget);
    auto *toolsLayout = new QHBoxLayout(tools);
    toolsLayout->addWidget(addCheck(tools, "CheckStart"));
    QLineEdit *program = addEdit(tools, nullptr, "eDirPrg");
    toolsLayout->addWidget(program, 1);
    QPushButton *browse = addButton(tools, QStringLiteral("btnDirPrg"), QStringLiteral("..."));
    browse->setAccessibleName(QStringLiteral("Choose the program"));
    toolsLayout->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this, program] {
        const QString file = QFileDialog::getOpenFileName(
            this, QString(), program->text(), QStringLiteral("EXE files (*.exe *.EXE);;All files (*)"));
        if (!file.isEmpty())
            program->setText(file);
    });
    layout->addWidget(tools, 1, 1);
    return widget;
}

void TFrmSettings::folderButton(QLineEdit *edit)
{
    // A chosen folder is stored with a trailing slash; cancelling leaves the field unchanged.
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), edit->text());
    if (!folder.isEmpty())
        edit->setText(folder + QLatin1Char('/'));
}

QWidget *TFrmSettings::buildDatabasePage()
{
    QWidget *widget = page("tsExtra");
    auto *layout = new QVBoxLayout(widget);
    auto *folders = new QGroupBox(QStringLiteral("Folders"), widget);
    auto *grid = new QGridLayout(folders);
    int row = 0;
    for (const char *name : { "eDBDirectory", "eDbDataDir", "eDbStripDir" }) {
        auto *label = new QLabel(caption(name), folders);
        QLineEdit *edit = addEdit(folders, nullptr, name);
        label->setBuddy(edit);
        QPushButton *browse
            = addButton(folders, QLatin1String(name) + QStringLiteral("Browse"), QStringLiteral("..."));
        browse->setAccessibleName(QStringLiteral("Choose ") + caption(name));
        connect(browse, &QPushButton::clicked, this, [this, edit] { folderButton(edit); });
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(browse, row, 2);
        ++row;
    }
    // The fourth "...": one parent folder for data, measurements and strips.
    QPushButton *all = addButton(folders, QStringLiteral("btnDBParent"), QStringLiteral("..."));
    all->setAccessibleName(QStringLiteral("Choose one folder for data, measurements and strips"));
    grid->addWidget(all, 0, 3);
    connect(all, &QPushButton::clicked, this, [this] {
        // The typed folder is taken first so the dialog starts in the parent of the current data
        // folder, which the model then sets for all three.
        takeValues();
        QDir start(model_.text(QStringLiteral("eDBDirectory")));
        start.cdUp();
        const QString folder = QFileDialog::getExistingDirectory(this, QString(), start.path());
        if (!folder.isEmpty())
            model_.chooseDatabaseParent(folder);
    });
    layout->addWidget(folders);

    auto *memo = new QGroupBox(QStringLiteral("Memo"), widget);
    auto *memoGrid = new QGridLayout(memo);
    for (int i = 1; i <= 5; ++i) {
        const QByteArray check = QStringLiteral("cbMemo%1").arg(i).toLatin1();
        const QByteArray edit = QStringLiteral("eLabMemo%1").arg(i).toLatin1();
        QCheckBox *box = addCheck(memo, check.constData());
        box->setAccessibleName(QStringLiteral("Memo %1 shown").arg(i));
        QLineEdit *label = addEdit(memo, nullptr, edit.constData());
        label->setAccessibleName(QStringLiteral("Memo %1 label").arg(i));
        memoGrid->addWidget(box, i - 1, 0);
        memoGrid->addWidget(label, i - 1, 1);
        // A memo label is editable only while its box is ticked.
        connect(box, &QCheckBox::toggled, label, &QLineEdit::setEnabled);
    }
    layout->addWidget(memo);
    layout->addStretch();
    return widget;
}

QWidget *TFrmSettings::buildErrorPage()
{
    QWidget *widget = page("tsError");
    auto *layout = new QVBoxLayout(widget);
    sgError = new QTableWidget(0, 3, widget);
    sgError->setObjectName(QStringLiteral("sgError"));
    sgError->setAccessibleName(QStringLiteral("Error texts"));
    sgError->setHorizontalHeaderLabels(
        { QStringLiteral("Nr"), QStringLiteral("Comment"), QStringLiteral("Alarm") });
    sgError->installEventFilter(this);
    sgError->verticalHeader()->hide();
    sgError->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    sgError->setColumnWidth(0, 60);
    layout->addWidget(sgError);
    // Every edit of an error cell is stored at once through errorCellChanged.
    connect(sgError, &QTableWidget::cellChanged, this, &TFrmSettings::errorCellChanged);
    // Entering or clicking a row without number gives it the next number.
    connect(sgError, &QTableWidget::currentCellChanged, this,
        [this](int row, int, int, int) { fillErrorNumber(row); });
    connect(sgError, &QTableWidget::cellClicked, this, [this](int row, int) { fillErrorNumber(row); });
    // Leaving the grid hands the texts to the console's error list.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // A widget counts as the grid when it is the grid or any child of it, such as its cell
        // editor.
        const auto inGrid = [this](QWidget *w) { return w && (w == sgError || sgError->isAncestorOf(w)); };
        if (inGrid(old) && !inGrid(now))
            errorGridLeft();
    });
    return widget;
}

QWidget *TFrmSettings::buildLookAndFeelPage()
{
    QWidget *widget = page("tsLookAndFeel");
    auto *layout = new QGridLayout(widget);
    auto *form = new QFormLayout;
    form->addRow(addCheck(widget, "cbUpper"));
    QComboBox *unit = addList(widget, form, "cbUnit");
    form->addRow(addCheck(widget, "cbPreAlarm"));
    addList(widget, form, "cbDiffUnit");
    layout->addLayout(form, 0, 0);
    // activated fires only for a user's choice, so the unit is stored and converted at once but
    // not when showValues sets the index.
    connect(unit, &QComboBox::activated, this, [this](int index) {
        model_.setValue(QStringLiteral("cbUnit"), index);
        model_.unitLeft();
    });

    auto *tables = new QGroupBox(QStringLiteral("Tables"), widget);
    auto *tablesLayout = new QVBoxLayout(tables);
    for (const char *name : { "cbAlarms", "cbEvents", "cbSettings" })
        tablesLayout->addWidget(addCheck(tables, name));
    tablesLayout->addWidget(addCheck(tables, "cbShowReport"));
    layout->addWidget(tables, 1, 0);

    auto *header = new QGroupBox(QStringLiteral("Report header"), widget);
    auto *headerLayout = new QVBoxLayout(header);
    auto *memoPrint = new QPlainTextEdit(header);
    memoPrint->setObjectName(QStringLiteral("MemoPrint"));
    memoPrint->setAccessibleName(caption("MemoPrint"));
    memoPrint->installEventFilter(this);
    headerLayout->addWidget(memoPrint);
    layout->addWidget(header, 2, 0);

    auto *language = new QGroupBox(QStringLiteral("Language"), widget);
    auto *languageLayout = new QVBoxLayout(language);
    cbLang = addList(language, nullptr, "cbLang");
    languageLayout->addWidget(cbLang);
    layout->addWidget(language, 0, 1);
    layout->addWidget(addRadioGroup(widget, "rgJobSelection"), 1, 1);

    auto *logoBox = new QGroupBox(QStringLiteral("Logo"), widget);
    auto *logoLayout = new QGridLayout(logoBox);
    ImgLogo = new QLabel(logoBox);
    ImgLogo->setObjectName(QStringLiteral("ImgLogo"));
    ImgLogo->setAccessibleName(QStringLiteral("Logo"));
    ImgLogo->setFixedSize(logo::boxWidth, logo::boxHeight);
    ImgLogo->setFrameShape(QFrame::Box);
    logoLayout->addWidget(ImgLogo, 0, 0, 1, 2);
    QPushButton *upload = addButton(logoBox, QStringLiteral("btnUpload"), QStringLiteral("Upload Image"));
    QPushButton *clear = addButton(logoBox, QStringLiteral("btnClearImage"), QStringLiteral("Clear Image"));
    logoLayout->addWidget(upload, 1, 0);
    logoLayout->addWidget(clear, 1, 1);
    layout->addWidget(logoBox, 2, 1);
    connect(upload, &QPushButton::clicked, this, [this] {
        // Only bitmap and JPEG files are offered; cancelling does nothing.
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
            QStringLiteral("Bitmap files (*.bmp *.BMP);;JPG files (*.jpg *.JPG *.jpeg)"));
        if (!file.isEmpty())
            btnUploadClick(file);
    });
    connect(clear, &QPushButton::clicked, this, &TFrmSettings::btnClearImageClick);
    return widget;
}

QWidget *TFrmSettings::buildSubstratePage()
{
    QWidget *widget = page("tsSubstrate");
    auto *layout = new QVBoxLayout(widget);
    // The grid starts with the minimum row count; showPaper grows it as the model needs.
    sgPaper = new QTableWidget(paperRowsShown, PaperGrid::columns, widget);
    sgPaper->setObjectName(QStringLiteral("sgPaper"));
    sgPaper->setAccessibleName(QStringLiteral("Substrates"));
    sgPaper->verticalHeader()->hide();
    sgPaper->setHorizontalHeaderLabels({ QString(), QStringLiteral("Substrate"), QStringLiteral("Pre-alarm"),
        QStringLiteral("Alarm"), QStringLiteral("Average") });
    sgPaper->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    sgPaper->setColumnWidth(0, 40);
    sgPaper->installEventFilter(this);
    layout->addWidget(sgPaper);
    connect(sgPaper, &QTableWidget::cellChanged, this, &TFrmSettings::paperCellChanged);
    // The row left behind is cleared in the model when it has no paper name, and the grid is
    // redrawn; skipped while the grid is being filled or when no row was left.
    connect(sgPaper, &QTableWidget::currentCellChanged, this, [this](int, int, int previousRow, int) {
        if (fillingPaper_ || previousRow < 0)
            return;
        // Leaving a row without a paper name clears it.
        model_.paper().leaveRow(previousRow);
        showPaper();
    });
    return widget;
}

// --- Values ---------------------------------------------------------------------------------

void TFrmSettings::showValues()
{
    // While this is set, the press type, densities-only and connection handlers ignore the changes
    // made below.
    showingValues_ = true;
    // The direction entries follow the press type.
    if (auto *direction = findChild<QComboBox *>(QStringLiteral("cbDirection"))) {
        // The direction list is refilled before the loop sets its position, so the stored position
        // indexes the entries of the current press type.
        direction->clear();
        direction->addItems(model_.directionList());
    }
    for (const ConfigControl &control : configControls()) {
        const QString name = QLatin1String(control.name);
        QWidget *widget = findChild<QWidget *>(name);
        // The widget's type picks the model accessor; a control without a widget of that name is
        // skipped, since the cast of a null pointer is null.
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(model_.text(name));
        else if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
            text->setPlainText(model_.text(name));
        else if (auto *box = qobject_cast<QCheckBox *>(widget))
            box->setChecked(model_.checked(name));
        else if (auto *list = qobject_cast<QComboBox *>(widget))
            list->setCurrentIndex(model_.position(name));
        else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            const auto radios = group->findChildren<QRadioButton *>();
            const int position = model_.position(name);
            // A stored position outside the group leaves its radio buttons as they were.
            if (position >= 0 && position < radios.size())
                radios[position]->setChecked(true);
        }
    }
    // Memo labels are enabled explicitly, because setChecked with an unchanged value emits no
    // toggled signal.
    for (int i = 1; i <= 5; ++i)
        findChild<QLineEdit *>(QStringLiteral("eLabMemo%1").arg(i))
            ->setEnabled(model_.checked(QStringLiteral("cbMemo%1").arg(i)));
    // The densities-only state is applied directly, since its handler is muted while values are
    // shown.
    densOnlyChanged();
    btnControl->setVisible(model_.pressSystemConnected());
    showPaper();
    showErrors();
    showHeadLocation();
    showLogo();
    showingValues_ = false;
}

void TFrmSettings::takeValues()
{
    // The exact reverse of showValues; a radio group with nothing checked leaves its model value
    // unchanged.
    for (const ConfigControl &control : configControls()) {
        const QString name = QLatin1String(control.name);
        QWidget *widget = findChild<QWidget *>(name);
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            model_.setValue(name, edit->text());
        else if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
            model_.setValue(name, text->toPlainText());
        else if (auto *box = qobject_cast<QCheckBox *>(widget))
            model_.setValue(name, box->isChecked());
        else if (auto *list = qobject_cast<QComboBox *>(widget))
            model_.setValue(name, list->currentIndex());
        else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            const auto radios = group->findChildren<QRadioButton *>();
            for (int i = 0; i < radios.size(); ++i)
                if (radios[i]->isChecked())
                    model_.setValue(name, i);
        }
    }
}

void TFrmSettings::densOnlyChanged()
{
    const bool densOnly = findChild<QCheckBox *>(QStringLiteral("checkDensOnly"))->isChecked();
    // Tabs 1 to 3 of the press control pages are hidden when only densities are used, and the
    // solid choice is enabled only then.
    for (int i = 1; i <= 3; ++i)
        PageControlSystem->setTabVisible(i, !densOnly);
    findChild<QGroupBox *>(QStringLiteral("rgSolid"))->setEnabled(densOnly);
    // With the control pages back, the Control button's availability is checked again.
    if (!densOnly)
        showOpener(btnControl);
}

void TFrmSettings::pressTypeChanged()
{
    auto *direction = findChild<QComboBox *>(QStringLiteral("cbDirection"));
    const int position = direction->currentIndex();
    // The previous position is kept across the refill; with no previous position the first entry
    // is chosen.
    direction->clear();
    direction->addItems(
        directionEntries(findChild<QComboBox *>(QStringLiteral("cbPressType"))->currentIndex()));
    direction->setCurrentIndex(position < 0 ? 0 : position);
}

void TFrmSettings::showPressLink(bool connectedShown)
{
    ImgPrintCon->setVisible(connectedShown);
}

void TFrmSettings::showPressError(const QString &text)
{
    lError->setText(text);
    lError->setToolTip(text);
}

void TFrmSettings::channelTicked(QCheckBox *box)
{
    // One channel is active at a time.
    for (const char *name : { "CheckSerial", "CheckEthernet", "CheckOPC" }) {
        // All three channel boxes must exist, since each is used without a null check.
        auto *other = findChild<QCheckBox *>(QLatin1String(name));
        if (other != box)
            other->setChecked(false);
    }
    // clicked fires after the box has toggled, so clicking the ticked box unticks it; ticking it
    // again means a channel can only be changed, never switched off here.
    box->setChecked(true);
}

void TFrmSettings::selectChannelPage()
{
    // The page follows the model's values, so it shows the stored channel; with no box ticked the
    // OPC page is shown.
    if (model_.checked(QStringLiteral("CheckSerial")))
        pageInterface->setCurrentIndex(0);
    else if (model_.checked(QStringLiteral("CheckEthernet")))
        pageInterface->setCurrentIndex(1);
    else
        pageInterface->setCurrentIndex(2);
}

void TFrmSettings::focusControl(const QString &name)
{
    // Names without a widget are ignored.
    QWidget *widget = findChild<QWidget *>(name);
    if (!widget)
        return;
    // The refused or reset value is shown at once.
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(model_.text(name));
    // Bring every page on the way up to the front (a tab widget keeps its pages in an inner stack).
    for (QWidget *page = widget; page; page = page->parentWidget()) {
        // A tab page's parent is the tab widget's inner stack, whose parent is the tab widget.
        QWidget *stack = page->parentWidget();
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    }
    widget->setFocus();
}

// --- Substrate, errors, heads, logo ---------------------------------------------------------

void TFrmSettings::showPaper()
{
    fillingPaper_ = true;
    const PaperGrid &paper = model_.paper();
    // Always five empty rows below the model's rows, and at least the minimum count, so new
    // substrates can be typed in.
    sgPaper->setRowCount(std::max(paperRowsShown, paper.rowCount() + 5));
    const PaperGrid::Validation validation = model_.paper().validate();
    for (int row = 0; row < sgPaper->rowCount(); ++row) {
        for (int column = 0; column < PaperGrid::columns; ++column) {
            QString text = row < paper.rowCount() ? paper.cell(row, column) : QString();
            // Every row, including empty ones below the model, shows its 1-based number, which
            // cannot be edited.
            if (column == 0)
                text = QString::number(row + 1);
            auto *item = new QTableWidgetItem(text);
            if (column == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // Rows beyond the model are always white; model rows take the colour from validate.
            const bool valid = row >= paper.rowCount()
                || validation.cellValid[static_cast<size_t>(row)][static_cast<size_t>(column)];
            item->setBackground(valid ? QColor(Qt::white) : QColor(Qt::red));
            sgPaper->setItem(row, column, item);
        }
    }
    fillingPaper_ = false;
}

void TFrmSettings::paperCellChanged(int row, int column)
{
    // Changes made while filling, and the number column, are not written back.
    if (fillingPaper_ || column == 0)
        return;
    model_.paper().setCell(row, column, sgPaper->item(row, column)->text());
    // While OK is running, cells are only stored; the model checks the grid itself.
    if (processingOk_)
        return;
    model_.checkPaper(true);
    // Repainting the whole grid would drop the cell being edited; colour in place.
    const PaperGrid::Validation validation = model_.paper().validate();
    fillingPaper_ = true;
    // Only rows present in both the model and the grid are coloured, and the number column is left
    // alone.
    for (int r = 0; r < model_.paper().rowCount() && r < sgPaper->rowCount(); ++r)
        for (int c = 1; c < PaperGrid::columns; ++c)
            if (QTableWidgetItem *item = sgPaper->item(r, c))
                item->setBackground(validation.cellValid[static_cast<size_t>(r)][static_cast<size_t>(c)]
                        ? QColor(Qt::white)
                        : QColor(Qt::red));
    fillingPaper_ = false;
}

void TFrmSettings::showErrors()
{
    const auto rows = model_.errorRows();
    fillingErrors_ = true;
    // One empty row below the table's rows takes a new error.
    sgError->setRowCount(static_cast<int>(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        sgError->setItem(i, 0, new QTableWidgetItem(QString::number(rows[i].nr)));
        sgError->setItem(i, 1, new QTableWidgetItem(rows[i].comment));
        sgError->setItem(i, 2, new QTableWidgetItem(rows[i].alarm));
    }
    for (int column = 0; column < 3; ++column)
        sgError->setItem(static_cast<int>(rows.size()), column, new QTableWidgetItem);
    fillingErrors_ = false;
}

QString TFrmSettings::errorCell(int row, int column) const
{
    const QTableWidgetItem *item = sgError->item(row, column);
    return item ? item->text() : QString();
}

void TFrmSettings::fillErrorNumber(int row)
{
    // Only a row with a blank number gets one, taken from the model's next free number; the flag
    // keeps the new item from counting as an edit.
    if (fillingErrors_ || row < 0 || !errorCell(row, 0).trimmed().isEmpty())
        return;
    fillingErrors_ = true;
    sgError->setItem(row, 0, new QTableWidgetItem(QString::number(model_.nextErrorNumber())));
    fillingErrors_ = false;
}

void TFrmSettings::errorCellChanged(int row, int)
{
    if (fillingErrors_)
        return;
    // Rows at or past the model's row count are new; storeError receives -1 for them.
    const bool newRow = row >= static_cast<int>(model_.errorRows().size());
    // A new row is written once it has its text; until then it waits in the grid.
    if (newRow && errorCell(row, 1).trimmed().isEmpty())
        return;
    fillErrorNumber(row);
    // A refusal's message box takes the focus; that is not leaving the grid.
    storingError_ = true;
    model_.storeError(newRow ? -1 : row, errorCell(row, 0), errorCell(row, 1), errorCell(row, 2));
    storingError_ = false;
    // The grid is refilled once the edit that changed the cell has finished.
    QMetaObject::invokeMethod(this, &TFrmSettings::showErrors, Qt::QueuedConnection);
}

void TFrmSettings::errorGridLeft()
{
    // A message box raised while storing takes the focus; this flag keeps that from counting as
    // leaving the grid.
    if (storingError_)
        return;
    // Index of the spare row below the stored errors.
    const int last = static_cast<int>(model_.errorRows().size());
    storingError_ = true;
    // A severity typed into the new row without a text is refused with its message.
    if (!errorCell(last, 2).trimmed().isEmpty() && errorCell(last, 1).trimmed().isEmpty())
        model_.storeError(-1, errorCell(last, 0), errorCell(last, 1), errorCell(last, 2));
    else
        model_.reloadErrors();
    storingError_ = false;
    QMetaObject::invokeMethod(this, &TFrmSettings::showErrors, Qt::QueuedConnection);
}

void TFrmSettings::showHeadLocation()
{
    const QStringList found = model_.foundHeads();
    const QStringList all = model_.effectsFoundHeads();
    // A serial counts as found when it appears, trimmed, in the full found list from the other
    // parts.
    auto assignedFound = [&all](const QString &serial) { return all.contains(serial.trimmed()); };
    for (int i = 0; i < HeadPositions; ++i) {
        const QString serial = model_.headAssignment().serial[static_cast<size_t>(i)];
        // Positions beyond the configured number of heads are hidden and disabled together with
        // their labels.
        const bool used = i < model_.heads();
        E[i]->setVisible(used);
        E[i]->setEnabled(used);
        if (auto *label = qobject_cast<QLabel *>(
                static_cast<QFormLayout *>(E[i]->parentWidget()->layout())->labelForField(E[i])))
            label->setVisible(used);
        // "-1" marks a free position and is shown as an empty field.
        E[i]->setText(serial == QLatin1String("-1") ? QString() : serial);
        // A head that is not among the heads found is shown in red.
        QPalette palette = E[i]->palette();
        // Free positions and found heads are black; an assigned serial that is not found is red.
        palette.setColor(QPalette::Text,
            serial == QLatin1String("-1") || assignedFound(serial) ? QColor(Qt::black) : QColor(Qt::red));
        E[i]->setPalette(palette);
    }
    HeadList->clear();
    HeadList->addItems(found);
}

void TFrmSettings::showLogo()
{
    const QString path = model_.logoPath();
    QImage picture;
    // An empty path, "None" or an unreadable file all show the built-in logo.
    if (!path.isEmpty() && path != QLatin1String("None"))
        picture.load(path);
    if (picture.isNull())
        picture = logo::defaultLogo();
    ImgLogo->setPixmap(QPixmap::fromImage(picture));
}

void TFrmSettings::btnUploadClick(const QString &file)
{
    model_.uploadLogo(file);
    showLogo();
}

void TFrmSettings::btnClearImageClick()
{
    model_.clearLogo();
    showLogo();
}

void TFrmSettings::BitBtn1Click()
{
    // The old list is emptied before the search so stale serials disappear even if the refresh
    // finds none.
    HeadList->clear();
    model_.refreshHeads();
    showHeadLocation();
}

// --- Users ----------------------------------------------------------------------------------

void TFrmSettings::showUsers()
{
    // Each showing builds fresh accounts from the current settings and database, then a new page
    // over them.
    accounts_.reset();
    accounts_.emplace(MakeUserAccounts(model_.context().settings(), model_.database()));
    users_ = std::make_unique<UsersPage>(model_.context(), *accounts_, model_.context().login);
    users_->enter();
    lBUser->clear();
    lBUser->addItems(users_->users());
    // Setting the current row emits currentRowChanged, which also selects the user in the page.
    if (users_->selected() >= 0)
        lBUser->setCurrentRow(users_->selected());
    btnChange->setEnabled(users_->changeEnabled());
    showEditArea();
}

void TFrmSettings::showEditArea()
{
    const UsersPage::EditArea &area = users_->editArea();
    eNewUser->setVisible(area.userFieldVisible);
    if (QWidget *label
        = static_cast<QFormLayout *>(eNewUser->parentWidget()->layout())->labelForField(eNewUser))
        label->setVisible(area.userFieldVisible);
    eNewUser->setText(area.name);
    // The name can be typed only for a new user; in change mode it is fixed.
    eNewUser->setEnabled(area.enabled && !area.changeMode);
    ePass1->clear();
    ePass2->clear();
    ePass1->setEnabled(area.enabled);
    ePass2->setEnabled(area.enabled);
    // An empty group shows "User".
    cbGroup->setCurrentText(area.group.isEmpty() ? QStringLiteral("User") : area.group);
    cbGroup->setEnabled(area.enabled && !area.groupLocked);
    btnUserOK->setEnabled(area.enabled);
}

void TFrmSettings::btnNewClick()
{
    // The page is created on first use if the tab has not been shown yet.
    if (!users_)
        showUsers();
    users_->newUser();
    showEditArea();
    eNewUser->setFocus();
}

void TFrmSettings::btnChangeClick()
{
    if (!users_)
        showUsers();
    if (users_->change())
        showEditArea();
}

void TFrmSettings::btnUserOKClick()
{
    if (!users_)
        return;
    const UsersPage::SaveResult result
        = users_->ok(eNewUser->text(), ePass1->text(), ePass2->text(), cbGroup->currentText());
    // Differing passwords empty both fields and put the focus back without redrawing the edit
    // area.
    if (result.clearPasswords) {
        ePass1->clear();
        ePass2->clear();
        ePass1->setFocus();
        return;
    }
    // Only a save refills the list and resets the edit area; otherwise the typed values stay.
    if (result.saved) {
        lBUser->clear();
        lBUser->addItems(users_->users());
        showEditArea();
    }
}

void TFrmSettings::btnDeleteClick()
{
    if (!users_)
        return;
    if (users_->remove()) {
        lBUser->clear();
        lBUser->addItems(users_->users());
        showEditArea();
    }
}

// --- Show, OK, Close ------------------------------------------------------------------------

void TFrmSettings::applyRights()
{
    const bool administrator = model_.context().login.isAdministrator();
    // Non-administrators see only the Service tab and cannot add or delete users.
    PageControl->setTabVisible(PageControl->indexOf(tsUser), administrator);
    PageControl->setTabVisible(PageControl->indexOf(tsCustomer), administrator);
    btnNew->setEnabled(administrator);
    btnDelete->setEnabled(administrator);
    if (!administrator)
        PageControl->setCurrentWidget(tsService);
}

void TFrmSettings::showEvent(QShowEvent *event)
{
    // Window geometry is restored before values are shown.
    WindowState(model_.context().settingsStore).restore(*this, true);
    // The model prepares before its values are copied into the widgets.
    model_.prepareShow();
    showValues();
    lCurrentUser->setText(model_.context().login.user);
    showUsers();
    // The last pages.
    const Settings settings = model_.context().settings();
    // Stored page indices are used only when they exist and their tab is visible.
    auto restore = [](QTabWidget *tabs, int index) {
        if (index >= 0 && index < tabs->count() && tabs->isTabVisible(index))
            tabs->setCurrentIndex(index);
    };
    // Opening on the head location forces the Customer tab and its head page instead of the stored
    // pages.
    if (openedOnHeadLocation_) {
        PageControl->setCurrentWidget(tsCustomer);
        PageControlService->setCurrentWidget(tsHeadLocation);
    } else {
        restore(PageControl, settings.pagecontrol());
        restore(pcCustomer, settings.pcCustomer());
    }
    restore(PageControlSystem, settings.pcControl());
    // Rights are applied after the pages are restored, so a non-administrator always ends on the
    // Service tab.
    applyRights();
    if (model_.context().flags.databaseMissing
        && PageControl->isTabVisible(PageControl->indexOf(tsCustomer))) {
        PageControl->setCurrentIndex(2);
        PageControlService->setCurrentIndex(3);
    }
    // The channel page is chosen from the model's values set by showValues above.
    selectChannelPage();
    // Buttons of screens that are not there (yet) cannot be pressed.
    for (QPushButton *button : { btnLog, btnControl, btnSim, btnDetail, btnSerialTest })
        showOpener(button);
    // The model can lock both unit lists.
    const bool locked = model_.unitsLocked();
    findChild<QComboBox *>(QStringLiteral("cbUnit"))->setEnabled(!locked);
    findChild<QComboBox *>(QStringLiteral("cbDiffUnit"))->setEnabled(!locked);
    QDialog::showEvent(event);
}

void TFrmSettings::btnServiceOKClick()
{
    // Widgets are copied into the model first; processingOk_ keeps grid changes made during ok
    // from triggering checks, and the screen is refreshed with what the model kept before closing.
    takeValues();
    processingOk_ = true;
    model_.ok();
    processingOk_ = false;
    showValues();
    accept();
}

void TFrmSettings::btnCancelClick()
{
    // During the first-start configuration "Close" saves as OK does.
    if (model_.context().flags.configurationRequired) {
        btnServiceOKClick();
        return;
    }
    reject();
}

void TFrmSettings::bntDefaultClick()
{
    // The screen's values are taken first so the model starts from what is on screen when it
    // restores defaults.
    takeValues();
    model_.restoreDefaults();
    showValues();
}

void TFrmSettings::storePages()
{
    Settings settings = model_.context().settings();
    // The current page of each of the three tab widgets is stored for the next showing.
    settings.setPagecontrol(PageControl->currentIndex());
    settings.setPcCustomer(pcCustomer->currentIndex());
    settings.setPcControl(PageControlSystem->currentIndex());
}

void TFrmSettings::done(int result)
{
    // done runs for OK, Close and Escape alike: it hides the keyboard, stores the pages and
    // geometry, ends the login and drops the user objects.
    if (dialogs_.keyboard)
        dialogs_.keyboard->hide();
    storePages();
    WindowState(model_.context().settingsStore).save(*this);
    model_.context().login.clear();
    users_.reset();
    accounts_.reset();
    QDialog::done(result);
}

void TFrmSettings::runVisit(bool onHeadLocation)
{
    // showEvent reads this flag during exec, so it is set just before and reset just after.
    openedOnHeadLocation_ = onHeadLocation;
    exec();
    openedOnHeadLocation_ = false;
    // After the first-start configuration only message 77 is shown and nothing is reloaded.
    if (model_.context().flags.configurationRequired) {
        // The program restarts with the new configuration.
        model_.context().dialogs.information(model_.context().message(77));
        return;
    }
    // The model is reloaded after the visit; an unreadable substrate table falls through to the
    // recovery below.
    if (!model_.context().flags.databaseMissing) {
        model_.load();
        if (!model_.paperUnreadable())
            return;
    }
    // The data cannot be read: log in and set the folders again, or end the program.
    model_.context().dialogs.information(model_.context().message(75));
    // A successful login shows the dialog again and reloads; otherwise the program is asked to
    // end.
    if (dialogs_.showLogin()) {
        exec();
        model_.load();
    } else {
        RequestTermination(model_.context().flags);
    }
}

bool TFrmSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Touch screen: pressing an edit field opens the on-screen keyboard for it.
    if (event->type() == QEvent::MouseButtonPress && dialogs_.keyboard
        && model_.context().settings().touchscreen()
        && (qobject_cast<QLineEdit *>(watched) || qobject_cast<QPlainTextEdit *>(watched))
        && !static_cast<QWidget *>(watched)->property("readOnly").toBool())
        dialogs_.keyboard->showFor(static_cast<QWidget *>(watched));

    // Head positions: a head dragged from the list is assigned; a double click frees the place.
    for (int i = 0; i < HeadPositions; ++i) {
        if (watched != E[i])
            continue;
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            // Drags are accepted only from the found heads list and only onto a position in use;
            // consuming them keeps the read-only edit from handling them.
            if (drag->source() == HeadList && E[i]->isEnabled()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->source() == HeadList && HeadList->currentItem()) {
                // The list's current item is the dragged serial.
                model_.assignHead(i, HeadList->currentItem()->text());
                showHeadLocation();
                drop->acceptProposedAction();
            }
            // Drops on a position are always consumed, even from another source.
            return true;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // A double click frees the position in the model.
            model_.freeHead(i);
            showHeadLocation();
            return true;
        }
    }

    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (watched == sgPaper && sgPaper->currentRow() >= 0) {
            // Delete in the substrate grid asks with message 187 and then empties the row's data
            // without removing it.
            if (model_.context().dialogs.confirm(model_.context().message(187))) {
                model_.paper().clearRow(sgPaper->currentRow());
                showPaper();
            }
            return true;
        }
        if (watched == sgError && sgError->currentRow() >= 0) {
            // Only stored rows are deleted by number; Delete on the spare row just redraws the
            // grid.
            if (sgError->currentRow() < static_cast<int>(model_.errorRows().size()))
                model_.deleteError(model_.errorRows()[sgError->currentRow()].nr);
            showErrors();
            return true;
        }
    }
    // Releasing any key in the error grid numbers the current row if it has no number yet.
    if (watched == sgError && event->type() == QEvent::KeyRelease)
        fillErrorNumber(sgError->currentRow());
    return QDialog::eventFilter(watched, event);
}

} // namespace tintor
