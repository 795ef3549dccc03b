// What the window does with paths that are not plain text or name no regular file, and with
// an allocation that fails.
#include "support/form_fixture.h"

#include "support/special_files.h"

#include "app/quenby_application.h"
#include "esri/load_errors.h"

#include <QFile>

#include <new>

namespace quenby::test {
namespace {

class PathsTest : public FormTest {
protected:
    void TearDown() override { static_cast<QuenbyApplication*>(qApp)->SetErrorSink({}); }

    // The window made anew with arguments, shown and activated; the texts of the error
    // boxes its first activation brings up are kept in errors.
    void OpenWith(const QByteArrayList& arguments)
    {
        static_cast<QuenbyApplication*>(qApp)->SetErrorSink([this](const QString& text) { errors << text; });
        form = NewForm(arguments);
        form->SetMessageSink([this](const QString& text) { messages << text; });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QApplication::processEvents();
    }

    QStringList errors;
};

// A FIFO would block the open until a writer comes, and the window would freeze.
TEST_F(PathsTest, FileThatIsNotRegularIsRefusedWithoutFreezing)
{
    const Watchdog watchdog(60);
    const QString good = SquaresWithTable();
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::Socket, SpecialFile::DeviceLink}) {
        SCOPED_TRACE(NameOf(kind));
        ASSERT_TRUE(form->LoadFile(good));
        const std::string path = dir.File(std::string(NameOf(kind)) + ".shp");
        MakeSpecialFile(kind, path);
        try {
            form->LoadFile(QByteArray::fromStdString(path));
            ADD_FAILURE() << "loaded";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.what(), "Cannot open file \"" + path + "\". Not a regular file");
        }
        EXPECT_EQ(form->DataSet(), nullptr);
    }

    const std::string fifo = dir.File("argument.shp");
    MakeSpecialFile(SpecialFile::Fifo, fifo);
    OpenWith({QByteArray::fromStdString(fifo)});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !errors.isEmpty(); }, 5000));
    EXPECT_EQ(errors, QStringList{"Cannot open file \"" + QString::fromStdString(fifo) + "\". Not a regular file"});
    EXPECT_EQ(form->DataSet(), nullptr);
}

// Bytes 0xE9 and 0xFF are no UTF-8: the file is opened by its bytes, and the title and the
// messages show each of them as U+FFFD.
TEST_F(PathsTest, PathIsOpenedByItsBytesAndShownDecoded)
{
    const QByteArray folder = QByteArray::fromStdString(dir.Path().string());
    const QByteArray name = folder + "/caf\xE9-\xFF.shp";
    const QString shown = QFile::decodeName(folder) + QStringLiteral("/caf\uFFFD-\uFFFD.shp");
    dir.Write("caf\xE9-\xFF.shp", MainFileBuilder().Point({1, 2}).Bytes());

    ASSERT_TRUE(form->LoadFile(name));
    EXPECT_EQ(form->windowTitle(), "Quenby - [" + shown + "] [Shape File Type: Points]");

    EXPECT_FALSE(form->LoadFile(QByteArray(folder + "/gone-\xFF.shp")));
    EXPECT_EQ(messages, QStringList{"File \"" + QFile::decodeName(folder) + "/gone-\uFFFD.shp\" does not exist"});

    // The same from the command line, whose bytes main() hands on as they are.
    OpenWith({name});
    ASSERT_NE(form->DataSet(), nullptr);
    EXPECT_EQ(form->windowTitle(), "Quenby - [" + shown + "] [Shape File Type: Points]");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PathsTest, FailedAllocationIsReportedAsOutOfMemory)
{
    static_cast<QuenbyApplication*>(qApp)->SetErrorSink([this](const QString& text) { errors << text; });
    QuenbyApplication::ReportError(std::make_exception_ptr(std::bad_alloc()));
    QuenbyApplication::ReportError(std::make_exception_ptr(std::bad_array_new_length()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return errors.size() == 2; }, 5000));
    EXPECT_EQ(errors, (QStringList{"Out of memory", "Out of memory"}));
}

} // namespace
} // namespace quenby::test
