// Fuzz target: a request body through JSON parsing and field validation, then the 422 answer built from
// the problems, which must always be a well-formed JSON answer and never a server error.
#include "server/http_error.hpp"
#include "server/validation.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

using namespace gemsight::server;

// Reads the body the way the endpoints' models do: every supported field type, a choice, a nested object.
void read_models(const Request& request) {
    const nlohmann::json body = parse_json_body(request);
    // What the server does with an accepted body (copies, prints) must not recurse past the stack.
    const nlohmann::json copy = body;
    (void)copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    ValidationProblems problems;
    ObjectReader reader(body, problems);
    (void)reader.required_choice("task_type", {"essence", "delivery_claim"});
    (void)reader.optional<bool>("should_focus", true);
    (void)reader.optional<int>("width", 1920);
    (void)reader.optional<std::int64_t>("offset", 0);
    (void)reader.optional<double>("delay_s", 0.5, true);
    (void)reader.optional<std::string>("title", "Norvane");
    (void)reader.optional<nlohmann::json>("extra", nullptr);
    (void)reader.choice("format", {"png", "jpg"}, "png");
    if (reader.has("region")) {
        ObjectReader region = reader.nested("region");
        (void)region.required<int>("x");
        (void)region.required<int>("y");
    }
    problems.raise_if_any();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Request request;
    request.method = Method::POST;
    request.method_text = "POST";
    request.target = "/api/fuzz";
    request.raw_path = request.target;
    request.path = request.target;
    request.body.assign(reinterpret_cast<const char*>(data), size);
    try {
        read_models(request);
    } catch (const RequestValidationError&) {
        const Response answer = response_for_exception(std::current_exception(), request);
        const auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
        if (answer.status != 422 || parsed.is_discarded() || !parsed.contains("detail")) {
            std::abort(); // every refusal is a readable 422 answer
        }
    }
    return 0;
}
