// The host's message and update services as a module sees them: captured in order with exact
// texts, questions answered, and the most recent sink or log receiving.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "refhost/messages/instance_update_log.h"
#include "refhost/messages/message_sink.h"

namespace refhost::test {
namespace {

TEST(MessageSink, CapturesKindsAndLinesInOrderAndAnswersQuestions) {
    MessageSink sink;
    sink.setAnswer(MessageKind::YesNoCancel, 0);
    const LWMessageFuncs* m = MessageSink::table();
    m->error("Ostrel Digital Exception:", "Out of memory! Argh!");
    m->info("only one line", nullptr);
    EXPECT_EQ(m->okCancel("Title", "Proceed?", nullptr), 1);
    EXPECT_EQ(m->yesNoCancel("Title", "Save?", "Really"), 0);

    auto got = sink.messages();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].kind, MessageKind::Error);
    EXPECT_EQ(got[0].line1, "Ostrel Digital Exception:");
    EXPECT_EQ(got[0].line2, "Out of memory! Argh!");
    EXPECT_TRUE(got[0].hasLine2);
    EXPECT_EQ(got[1].kind, MessageKind::Info);
    EXPECT_FALSE(got[1].hasLine2);
    EXPECT_EQ(got[2].title, "Title");
    EXPECT_EQ(got[3].answer, 0);
    sink.clear();
    EXPECT_TRUE(sink.messages().empty());
}

TEST(MessageSink, TheNewestSinkReceivesAndEchoes) {
    MessageSink outer;
    std::FILE* echo = std::tmpfile();
    ASSERT_NE(echo, nullptr);
    {
        MessageSink inner;
        inner.setEcho(echo);
        MessageSink::table()->warning("to inner", "second");
        EXPECT_EQ(inner.messages().size(), 1u);
    }
    MessageSink::table()->warning("to outer", nullptr);
    ASSERT_EQ(outer.messages().size(), 1u);
    EXPECT_EQ(outer.messages()[0].line1, "to outer");

    std::rewind(echo);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, echo), nullptr);
    EXPECT_STREQ(line, "varnix: warning: to inner / second\n");
    std::fclose(echo);
}

TEST(InstanceUpdateLog, RecordsRequestsAndAnswersWhetherTheHostKnowsTheInstance) {
    InstanceUpdateLog log;
    int known = 0;
    int unknown = 0;
    log.setKnownInstance([&](const std::string&, void* inst) { return inst == &known; });
    LWInstUpdate* update = InstanceUpdateLog::function();
    EXPECT_EQ(update("CustomObjHandler", &known), 1);
    EXPECT_EQ(update("ShaderHandler", &unknown), 0);
    auto got = log.requests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].serverClass, "CustomObjHandler");
    EXPECT_EQ(got[0].instance, &known);
    EXPECT_EQ(got[1].serverClass, "ShaderHandler");
}

} // namespace
} // namespace refhost::test
