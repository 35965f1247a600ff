/*
 * Feeds session rows through the parser into a queue of pending answers and takes them out again,
 * directly by kind or through the dialogs that ask. Answers leave in the order their rows were
 * read, so a question has to match the kind at the front. A row that cannot be read queues nothing
 * and is quoted in its error. A dialog that meets another kind of answer counts as cancelled,
 * reports a violation and leaves that answer in the queue.
 */
#include "host/answers/Answers.hpp"
#include "host/dg/FileDialog.hpp"
#include "host/dg/FolderDialog.hpp"
#include "host/script/SessionAnswers.hpp"
#include "tests/host/script/UiFixture.hpp"

#include <string>

using namespace HostScript;
using Kind = Answer::Kind;

namespace {

class DialogAnswersTest : public UiFixture {
protected:
    void TearDown() override
    {
        // Cleared so that the folder one test sets does not resolve the relative paths of the
        // next.
        SetScriptFolder("");
        UiFixture::TearDown();
    }
};

TEST_F(DialogAnswersTest, SessionRowsQueueFileFolderAndSettingsAnswers)
{
    SetScriptFolder("/session");
    AnswerParser parser;
    std::string error;
    // The checks below follow the order of these rows. The words after # must not end up among the
    // parameter edits.
    for (const char* line : {"file data/a.txt /abs/b.txt filter 1", "file cancel", "folder libs/Site", "folder cancel",
                             "objects 3 A=2.5 name=Oak # a comment", "objects KW_TREE", "objects cancel", "objects error 0x81060002",
                             "tools", "tools cancel"})
        ASSERT_TRUE(parser.Line(line, &error)) << line << ": " << error;
    EXPECT_EQ(Pending(), 10u);
    std::optional<Answer> files = Take({Kind::Files}, "test");
    ASSERT_TRUE(files);
    // The relative path is joined to the script folder, while the absolute one stays as written.
    EXPECT_EQ(files->paths, (std::vector<std::string>{"/session/data/a.txt", "/abs/b.txt"}));
    EXPECT_EQ(files->filter, 1);
    EXPECT_TRUE(Take({Kind::FilesCancel}, "test"));
    // The folder dialog takes its answers from the same queue.
    DG::FolderDialog folder;
    ASSERT_TRUE(folder.Invoke());
    GS::UniString path;
    ASSERT_EQ(folder.GetFolder().ToPath(&path), NoError);
    EXPECT_EQ(path.ToCStr(GS::CC_UTF8), "/session/libs/Site");
    // This takes the "folder cancel" row.
    EXPECT_FALSE(folder.Invoke());
    std::optional<Answer> objects = Take({Kind::ObjectSettings}, "test");
    ASSERT_TRUE(objects);
    EXPECT_EQ(objects->libIndex, 3);
    EXPECT_EQ(objects->parameterEdits,
              (std::vector<std::pair<std::string, std::string>>{{"A", "2.5"}, {"name", "Oak"}}));
    // A part by name: library indices move whenever a part is added.
    EXPECT_EQ(Take({Kind::ObjectSettings}, "test")->libName, "KW_TREE");
    EXPECT_EQ(Take({Kind::SettingsCancel}, "test")->error, APIERR_CANCEL);
    // A cancel and an error row give the same kind of answer and differ only in the code:
    // 0x81060002 arrives as APIERR_MEMFULL.
    EXPECT_EQ(Take({Kind::SettingsCancel}, "test")->error, APIERR_MEMFULL);
    EXPECT_TRUE(Take({Kind::ToolSettings}, "test"));
    EXPECT_TRUE(Take({Kind::SettingsCancel}, "test"));
}

TEST_F(DialogAnswersTest, MalformedRowsAreErrorsNamingThem)
{
    AnswerParser parser;
    for (const char* line : {"file", "file a.txt filter", "file a.txt filter x", "file a.txt filter 1 2",
                             "folder", "folder a b", "objects", "objects 0", "objects 3 =2",
                             "objects 3 A", "objects error", "tools now"}) {
        std::string error;
        EXPECT_FALSE(parser.Line(line, &error)) << line;
        EXPECT_NE(error.find(line), std::string::npos) << error;
    }
    // No refused row may leave half an answer behind, even one with a good start such as "objects
    // 3 A".
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(DialogAnswersTest, AQuestionMeetingAnotherKindOfAnswerIsAViolationAndCancelled)
{
    ExpectFolder("/x");
    FTM::FileTypeManager manager("Test");
    DG::FileDialog dialog(DG::FileDialog::OpenFile);
    ASSERT_TRUE(dialog.AddFilter(manager.AddType(FTM::FileType("Text", "txt", 'GSAC', 'TEXT', 145))));
    dialog.SetTitle(GS::UniString("Survey"));
    EXPECT_FALSE(dialog.Invoke());
    EXPECT_EQ(dialog.GetSelectionCount(), 0u);
    const std::string v = TakeViolationText();
    EXPECT_NE(v.find("file dialog \"Survey\" but the next answer is folder"), std::string::npos) << v;
    EXPECT_TRUE(Take({Kind::Folder}, "test"));
    // This number did not come from AddType, so the dialog refuses it.
    EXPECT_FALSE(dialog.AddFilter(12345));
    EXPECT_NE(TakeViolationText().find("unknown file type"), std::string::npos);
}

}  // namespace
