#include "TableCatalogue.h"

#include <gtest/gtest.h>

using namespace tintor;

namespace
{

TEST(TableCatalogueTest, FavJobIsTheJobTableWithAPlainNrAndWithoutTheJobOnlyColumns)
{
    ASSERT_EQ(tables::Job.columns.size(), static_cast<std::size_t>(kJobColumnCount));
    ASSERT_EQ(tables::FavJob.columns.size(), static_cast<std::size_t>(kFavJobColumnCount));

    // Only Job numbers its rows itself.
    EXPECT_STREQ(tables::Job.columns[0].name, "Nr");
    EXPECT_STREQ(tables::Job.columns[0].type, "INTEGER PRIMARY KEY AUTOINCREMENT");
    EXPECT_STREQ(tables::FavJob.columns[0].name, "Nr");
    EXPECT_STREQ(tables::FavJob.columns[0].type, "INTEGER");

    // The columns after FavJob's last one belong to Job alone.
    EXPECT_EQ(columnNames(tables::Job).mid(kFavJobColumnCount),
        QStringList(
            { QStringLiteral("FieldMemo1"), QStringLiteral("FieldMemo2"), QStringLiteral("FieldMemo3"),
                QStringLiteral("FieldMemo4"), QStringLiteral("FieldMemo5"), QStringLiteral("InfoAll") }));

    // The statements that create FavJob: Job's shared columns, names and types as they are, Nr
    // plain, and the same descending Nr index.
    QStringList columns { QStringLiteral("\"Nr\" INTEGER") };
    for (std::size_t i = 1; i < tables::FavJob.columns.size(); ++i)
        columns << QStringLiteral("\"%1\" %2")
                       .arg(QLatin1String(tables::Job.columns[i].name),
                           QLatin1String(tables::Job.columns[i].type));
    const QStringList expected {
        QStringLiteral("CREATE TABLE \"FavJob\" (%1)").arg(columns.join(QStringLiteral(", "))),
        QStringLiteral("CREATE INDEX \"NrDescIndex\" ON \"FavJob\" (\"Nr\" DESC)")
    };
    EXPECT_EQ(createTableSql(tables::FavJob), expected);
}

} // namespace
