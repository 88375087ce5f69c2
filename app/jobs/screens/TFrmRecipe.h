#pragma once

#include "EngineLimits.h"
#include "FieldInformation.h"
#include "JobRecipe.h"
#include "ReferenceExchangeCommands.h"
#include "StripFileImport.h"

#include <QDialog>
#include <QSqlDatabase>
#include <array>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class QToolButton;
class QWidget;

namespace tintor
{

class RecipeEditor;
class RecipeMessages;
class ReferenceScan;
class Settings;
class StripPictureView;
class LanguageTexts;
class TFrmFieldInfo;
class StripTables;

// What the recipe editor's window needs from the program; the composition root fills it.
struct RecipeScreenServices {
    RecipeEditor &editor;
    ReferenceScan &scan;
    JobRecipe &job;
    const StripTables &tables;
    Settings &settings;
    RecipeMessages &messages;
    QSqlDatabase db;
    int minlength = 20;
    bool showLoad = false; // configuration's "Show Load": the "Extra" button
    QString stripFolder; // where the strip files (*.vis) are listed from
    const StripFileImport::StripLookup *strips = nullptr; // strip name -> strip number
    std::array<QString, JobRecipe::MemoCount> memoCaptions {}; // empty: "Memo n"
    const LanguageTexts *texts = nullptr; // the field information's captions; absent: English
};

// The recipe editor: a full-screen modal window, strip pictures with "Scan" and "Test" on the left,
// the job fields and the stored jobs on the right. Shows RecipeEditor and ReferenceScan and
// forwards the operator's actions to them.
class TFrmRecipe : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmRecipe(RecipeScreenServices services, QWidget *parent = nullptr);

    // Shows the editor modally; true when "New" accepted a job (now in the services' JobRecipe).
    bool open(bool openedByBack);
    // Everything open() does before the modal loop: the editor shown, the grid and pictures filled.
    void prepare(bool openedByBack);

    QWidget *importPanel() const { return importPanel_; }

    // The field information window beside the strip pictures.
    TFrmFieldInfo *fieldInfoWindow() const { return fieldInfoWindow_; }
    // The mouse at image y over head h's picture (the pictures report their own moves).
    void hoverField(int head, int imageY);

    // "Export references" and "Import references"; their file choice can be answered by a test.
    ReferenceExchangeCommands &referenceExchange() { return exchange_; }

    // Escape and the window's close leave through the editor's "Close".
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void showState();
    void updateArrows();
    void offerScreen(QAbstractButton *button, bool available, const QString &screen);
    void refreshGrid();
    void refuse(int message);
    QPushButton *button(QWidget *parent, const QString &name, const QString &caption, int tag);

    RecipeScreenServices s_;
    // Left half
    QWidget *stripesPanel_ = nullptr;
    std::array<StripPictureView *, HeadPositions> pictures_ {};
    std::array<QLabel *, HeadPositions> headLetters_ {}, stripLabels_ {}, equalLabels_ {}, okMarks_ {};
    std::array<QToolButton *, HeadPositions> arrowsUp_ {}, arrowsDown_ {}, stripButtons_ {};
    QLabel *equalCaption_ = nullptr;
    QPushButton *btnScan = nullptr, *btnTest = nullptr, *btnEdit = nullptr, *btnExtra = nullptr;
    QWidget *extraPanel_ = nullptr;
    QPushButton *btnFullScan = nullptr, *btnSelectExtra = nullptr;
    bool fullScanOffered_ = false; // the scan found what a full scan needs
    // Right half
    QLineEdit *eJob = nullptr, *eLength = nullptr, *eFilter = nullptr;
    std::array<QLineEdit *, JobRecipe::MemoCount> eMemo {};
    QCheckBox *CheckCMYK = nullptr;
    QComboBox *cbPaper = nullptr, *cbPreAlarm = nullptr, *cbAlarm = nullptr;
    QPushButton *btnNew = nullptr, *btnRecipeExit = nullptr, *btnSelect = nullptr, *btnDatabase = nullptr,
                *btnLoad = nullptr;
    QToolButton *btnUpSet = nullptr, *btnDownSet = nullptr, *btnUp = nullptr, *btnDown = nullptr;
    QTableView *sgRecipe = nullptr;
    QSqlQueryModel *gridModel_ = nullptr;
    QPushButton *ImgLogo = nullptr;
    // Import panel
    QWidget *importPanel_ = nullptr;
    QListWidget *importList_ = nullptr;
    QLabel *importPreview_ = nullptr;
    void fillImportList();
    void chooseImport(int row);
    void paste(int head);
    StripFileImport import_;
    StripFileImport::Buffer buffer_;
    bool pasting_ = false;
    bool pastedThisPress_ = false; // the press that pasted does not also open the field editor
    bool accepted_ = false;
    // Exchange of references
    class ReferenceFileDialogs final : public ReferenceFileChooser
    {
    public:
        explicit ReferenceFileDialogs(QWidget *parent)
            : parent_(parent)
        {
        }
        QString exportPath() override;
        QString importPath() override;

    private:
        QWidget *parent_;
    };
    ReferenceFileDialogs referenceFiles_ { this };
    ReferenceExchangeCommands exchange_;
    QPushButton *btnExportReferences = nullptr, *btnImportReferences = nullptr;
    // Field information
    FieldInformation fieldInformation_;
    TFrmFieldInfo *fieldInfoWindow_ = nullptr;
};

} // namespace tintor
