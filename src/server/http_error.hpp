// Exceptions a handler throws to answer with a chosen status, and the mapping of every exception to a
// response.
#pragma once

#include "server/http_types.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>
#include <string>

namespace gemsight::server {

// Answers `status` with {"detail": detail}.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const std::string& detail) : std::runtime_error(detail), status_(status) {}
    [[nodiscard]] int status() const { return status_; }

private:
    int status_;
};

// A request that does not fit its model; answers 422 with {"detail": problems}, where each problem is an
// object with "loc", "msg" and "type" (and "input" / "ctx" where known).
class RequestValidationError : public std::runtime_error {
public:
    explicit RequestValidationError(nlohmann::json problems);
    [[nodiscard]] const nlohmann::json& problems() const { return problems_; }

private:
    nlohmann::json problems_;
};

// Turns an exception escaping a handler into its answer:
//   WindowNotFoundError, WindowNotActiveError -> 404 {"detail": message}
//   UnsupportedResolutionError, ConfigVersionMismatchError -> 400 {"detail": message}
//   RequestValidationError -> 422 {"detail": [...]};  HttpError -> its status {"detail": message}
//   anything else -> 500 "Internal Server Error" as plain text, logged at ERROR with the exception.
[[nodiscard]] Response response_for_exception(std::exception_ptr error, const Request& request);

} // namespace gemsight::server
