#pragma once

#include "JobList.h"
#include "JobRecipe.h"

#include <QDialog>
#include <QSqlDatabase>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QStatusBar;
class QTableView;
class QWidget;

namespace tintor
{

class LanguageTexts;
class Settings;

// The job database screen "Tintor - Job": the stored jobs newest first, the date, name and memo
// filters with "Search", and "Delete", "View", "Select" (favourite) and "Close". Shows JobList's
// rules over the data database.
class TFrmJobList : public QDialog
{
    Q_OBJECT
public:
    struct Services {
        JobList &list;
        QSqlDatabase db;
        Settings &settings;
        const LanguageTexts *texts = nullptr; // captions; absent: English
        std::array<bool, JobRecipe::MemoCount> memoVisible {};
        std::array<QString, JobRecipe::MemoCount> memoCaptions {};
        // A press on the name or a memo filter: the on-screen keyboard for it (touch screens).
        std::function<void(QWidget *field)> showKeyboard {};
    };

    explicit TFrmJobList(Services services, QWidget *parent = nullptr);

    // The memo filters as the configuration has them now (laid out at the next showing).
    void setMemos(const std::array<bool, JobRecipe::MemoCount> &shown,
        const std::array<QString, JobRecipe::MemoCount> &captions);
    // Shows the list modally; the query is opened on the first showing and refreshed afterwards.
    void open();
    // Everything open() does before the modal loop.
    void prepare();

    // The job number of the grid's current row, 0 without one.
    int currentNr() const;
    // Selects the row of that job number (false when it is not listed).
    bool selectNr(int nr);
    int rowCount() const;

    // "Search" with the filters as they are set.
    void search();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void runStatement(const JobList::Statement &statement);
    void currentRowChanged();
    void layoutMemoFilters();
    void dateRangeChanged(int index);
    QString message(int nr, const char *fallback) const;
    QPushButton *button(const QString &name, const QString &caption, int tag);

    Services s_;
    bool opened_ = false;
    QString orderBy_;
    JobList::Statement last_;
    QComboBox *cbDate = nullptr;
    QCheckBox *cbFrom = nullptr, *cbTo = nullptr;
    QDateEdit *dtFrom = nullptr, *dtTo = nullptr;
    QLineEdit *eJob = nullptr;
    QWidget *memoPanel_ = nullptr;
    std::array<QLabel *, JobRecipe::MemoCount> memoLabels_ {};
    std::array<QLineEdit *, JobRecipe::MemoCount> eMemo {};
    QPushButton *btnSearch = nullptr, *btnDelete = nullptr, *btnView = nullptr, *btnSelect = nullptr,
                *btnClose = nullptr;
    QTableView *dbGrid = nullptr;
    QSqlQueryModel *model_ = nullptr;
    QStatusBar *statusBar_ = nullptr;
};

} // namespace tintor
