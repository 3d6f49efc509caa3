// A JSON answer that keeps its keys in the order the model lists them.
#pragma once

#include "server/http_types.hpp"

#include <nlohmann/json.hpp>

namespace gemsight::api {

[[nodiscard]] inline server::Response ordered_json_response(const nlohmann::ordered_json& value,
                                                            int status = 200) {
    server::Response response;
    response.status = status;
    response.content_type = "application/json";
    response.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
}

} // namespace gemsight::api
