// `varnix nodes` output written row by row: the same JSON document as one whole dump, CSV with
// its header, nothing but the opening and closing for no instances, and numbers that read the
// same under a locale that writes decimal commas.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "cli/inprocess/node_writer.h"
#include "tests/support/comma_locale.h"

namespace cli {
namespace {

NodeRow row(std::size_t node) {
    NodeRow r;
    r.item = "0x10000001";
    r.itemName = "Grid, \"large\""; // a comma and quotes: quoted in CSV
    r.node = node;
    r.representative = 1;
    r.representativeName = "Cube";
    r.frame = 12;
    r.time = 0.5;
    r.source = hexSource(0xBEEF + node);
    r.random = 0.12345678901234567;
    r.toWorld = {1.5f, 0, 0, 1234567.0f, 0, 1, 0, -0.25f, 0, 0, 1, 0};
    r.toLocal = {0.5f, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1, 0};
    return r;
}

std::string written(NodeWriter::Format format, std::size_t rows) {
    std::ostringstream out;
    NodeWriter writer(format, out);
    for (std::size_t k = 0; k < rows; ++k)
        writer.write(row(k));
    writer.finish();
    return out.str();
}

TEST(NodeWriter, JsonRowsFormTheDocumentOfOneWholeDump) {
    const nlohmann::ordered_json whole =
        nlohmann::ordered_json::parse(written(NodeWriter::Format::Json, 3));
    EXPECT_EQ(written(NodeWriter::Format::Json, 3), whole.dump(2) + "\n");
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[2]["sourceId"], "0xBEF1");
    EXPECT_EQ(whole[2]["node"], 2);
    EXPECT_EQ(written(NodeWriter::Format::Json, 0), "[]\n");
}

TEST(NodeWriter, CsvIsTheHeaderAndOneLinePerInstance) {
    const std::string csv = written(NodeWriter::Format::Csv, 1);
    std::string header =
        "item,itemName,node,representative,representativeName,sourceId,random,frame,time";
    for (const char* name : {"toWorld", "toLocal"})
        for (int i = 0; i < 12; ++i)
            header += "," + std::string(name) + std::to_string(i);
    EXPECT_EQ(csv,
              header + "\n" +
                  "0x10000001,\"Grid, \"\"large\"\"\",0,1,Cube,0xBEEF,0.12345678901234566,12,0.5,"
                  "1.5,0,0,1234567,0,1,0,-0.25,0,0,1,0,0.5,0,0,0,0,1,0,0.25,0,0,1,0\n");
    EXPECT_EQ(written(NodeWriter::Format::Csv, 0), header + "\n");
}

TEST(NodeWriter, NumbersIgnoreACommaLocale) {
    const std::string csv = written(NodeWriter::Format::Csv, 2);
    const std::string json = written(NodeWriter::Format::Json, 2);
    refhost::test::CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.reason();
    EXPECT_EQ(written(NodeWriter::Format::Csv, 2), csv);
    EXPECT_EQ(written(NodeWriter::Format::Json, 2), json);
}

} // namespace
} // namespace cli
