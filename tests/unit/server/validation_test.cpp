#include "server/validation.hpp"

#include "server/http_error.hpp"

#include <gtest/gtest.h>

namespace gemsight::server {
namespace {

nlohmann::json problems_of(const std::function<void()>& body) {
    try {
        body();
    } catch (const RequestValidationError& e) {
        return e.problems();
    }
    return nullptr;
}

Request with_body(std::string body) {
    Request request;
    request.body = std::move(body);
    return request;
}

TEST(ParseJsonBody, MalformedOrEmptyBodiesAreJsonInvalid) {
    // A number too large for a double is refused like malformed text, not left to escape as a
    // server error.
    for (const char* body : {"", "{", R"({"a": })", "nul", "{} trailing", R"({"a": 1e999})", "[-1e400]"}) {
        const auto problems = problems_of([&] { (void)parse_json_body(with_body(body)); });
        ASSERT_EQ(problems.size(), 1u) << body;
        EXPECT_EQ(problems[0]["type"], "json_invalid") << body;
        EXPECT_EQ(problems[0]["loc"][0], "body");
        EXPECT_EQ(problems[0]["msg"], "JSON decode error");
    }
    EXPECT_EQ(parse_json_body(with_body(R"({"a": 1})")), (nlohmann::json{{"a", 1}}));
}

// Copying, printing or comparing a parsed value recurses once per level, so a body nested deep enough
// would exhaust the stack on its way into a 422 answer; the depth is refused before anything is built.
TEST(ParseJsonBody, NestingBeyondTheLimitIs422BeforeParsing) {
    const auto nested = [](int depth, const std::string& open, const std::string& close,
                           const std::string& middle = "") {
        std::string body;
        for (int i = 0; i < depth; ++i) {
            body += open;
        }
        body += middle;
        for (int i = 0; i < depth; ++i) {
            body += close;
        }
        return body;
    };
    // At the limit: parsed as usual, arrays and objects alike.
    EXPECT_NO_THROW((void)parse_json_body(with_body(nested(kMaxJsonBodyDepth, "[", "]"))));
    EXPECT_NO_THROW((void)parse_json_body(with_body(nested(kMaxJsonBodyDepth, "{\"a\":", "}", "1"))));
    // Brackets inside strings (escaped quotes included) are text, not levels.
    EXPECT_NO_THROW(
        (void)parse_json_body(with_body(R"({"title": ")" + nested(500, "[", "") + R"(\"[[[[", "t": [1]})")));

    struct Case {
        const char* what;
        std::string body;
        std::size_t offset;
    };
    const std::string deep_task = R"({"task_type": )" + nested(100000, "[", "]") + "}";
    const Case cases[] = {
        {"one level past the limit", nested(kMaxJsonBodyDepth + 1, "[", "]"), kMaxJsonBodyDepth},
        {"objects", nested(kMaxJsonBodyDepth + 1, "{\"a\":", "}"), kMaxJsonBodyDepth * 5},
        {"a 200 KB task_type", deep_task, 14 + kMaxJsonBodyDepth - 1},
        {"unclosed", nested(5000, "[", ""), kMaxJsonBodyDepth},
    };
    for (const Case& c : cases) {
        const Request request = with_body(c.body);
        nlohmann::json problems;
        try {
            (void)parse_json_body(request);
        } catch (const RequestValidationError& e) {
            problems = e.problems();
            // The answer is built and printed like every other refusal.
            const Response answer = response_for_exception(std::current_exception(), request);
            EXPECT_EQ(answer.status, 422) << c.what;
            EXPECT_EQ(nlohmann::json::parse(answer.body)["detail"], problems) << c.what;
        }
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_EQ(problems[0]["type"], "json_too_deep") << c.what;
        EXPECT_EQ(problems[0]["loc"], nlohmann::json::array({"body", c.offset})) << c.what;
        EXPECT_EQ(problems[0]["msg"],
                  "JSON nested too deeply: at most 64 levels of arrays and objects are accepted");
        EXPECT_FALSE(problems[0].contains("input")) << c.what;
    }
}

// A model with one of each kind of field, the way route groups read their bodies.
struct Sample {
    std::optional<std::string> task_type;
    std::optional<int> version;
    std::optional<bool> enabled;
    std::optional<double> delay;
    std::optional<std::string> name;
};

Sample read_sample(const nlohmann::json& body) {
    ValidationProblems problems;
    ObjectReader reader(body, problems);
    Sample sample;
    sample.task_type = reader.required_choice("task_type", {"essence", "delivery_claim"});
    sample.version = reader.optional<int>("version", 3);
    sample.enabled = reader.required<bool>("enabled");
    sample.delay = reader.optional<double>("delay", 0.5);
    ObjectReader nested = reader.nested("owner");
    sample.name = nested.required<std::string>("name");
    problems.raise_if_any();
    return sample;
}

TEST(ObjectReader, ValidBodyReadsWithDefaults) {
    const Sample sample = read_sample(
        {{"task_type", "essence"}, {"enabled", true}, {"owner", {{"name", "剑"}}}, {"version", 2.0}});
    EXPECT_EQ(sample.task_type, "essence");
    EXPECT_EQ(sample.version, 2);
    EXPECT_EQ(sample.enabled, true);
    EXPECT_EQ(sample.delay, 0.5);
    EXPECT_EQ(sample.name, "剑");
}

TEST(ObjectReader, EveryProblemIsListedWithLocation) {
    struct Case {
        const char* name;
        nlohmann::json body;
        std::vector<std::pair<nlohmann::json, std::string>> expected; // loc, type
    };
    const Case cases[] = {
        {"not an object", nlohmann::json::array({1}), {{{"body"}, "model_attributes_type"}}},
        {"empty object",
         nlohmann::json::object(),
         {{{"body", "task_type"}, "missing"},
          {{"body", "enabled"}, "missing"},
          {{"body", "owner"}, "missing"}}},
        {"wrong types",
         {{"task_type", "fishing"},
          {"version", "3"},
          {"enabled", 1},
          {"delay", "soon"},
          {"owner", {{"name", 7}}}},
         {{{"body", "task_type"}, "enum"},
          {{"body", "version"}, "int_type"},
          {{"body", "enabled"}, "bool_type"},
          {{"body", "delay"}, "float_type"},
          {{"body", "owner", "name"}, "string_type"}}},
        {"fractional and huge integers",
         {{"task_type", "essence"}, {"enabled", false}, {"owner", {{"name", "a"}}}, {"version", 2.5}},
         {{{"body", "version"}, "int_type"}}},
        {"overflowing integer",
         {{"task_type", "essence"}, {"enabled", false}, {"owner", {{"name", "a"}}}, {"version", 1e12}},
         {{{"body", "version"}, "int_type"}}},
        {"null is not a value",
         {{"task_type", nullptr}, {"enabled", nullptr}, {"owner", nullptr}},
         {{{"body", "task_type"}, "enum"},
          {{"body", "enabled"}, "bool_type"},
          {{"body", "owner"}, "model_attributes_type"}}},
    };
    for (const auto& c : cases) {
        const auto problems = problems_of([&] { (void)read_sample(c.body); });
        ASSERT_TRUE(problems.is_array()) << c.name;
        ASSERT_EQ(problems.size(), c.expected.size()) << c.name << ": " << problems.dump();
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(problems[i]["loc"], c.expected[i].first) << c.name;
            EXPECT_EQ(problems[i]["type"], c.expected[i].second) << c.name;
            EXPECT_TRUE(problems[i]["msg"].is_string()) << c.name;
        }
    }
}

TEST(ObjectReader, EnumProblemNamesTheChoices) {
    const auto problems = problems_of([] { (void)read_sample({{"task_type", "fishing"}}); });
    EXPECT_EQ(problems[0]["msg"], "Input should be 'essence' or 'delivery_claim'");
    EXPECT_EQ(problems[0]["input"], "fishing");
}

} // namespace
} // namespace gemsight::server
