// The mapping from exceptions to answers, shared by every route.
#include "server/http_error.hpp"

#include "core/errors.hpp"
#include "server/server_log.hpp"

namespace gemsight::server {

RequestValidationError::RequestValidationError(nlohmann::json problems)
    : std::runtime_error("request validation failed"), problems_(std::move(problems)) {}

Response response_for_exception(std::exception_ptr error, const Request& request) {
    try {
        std::rethrow_exception(error);
    } catch (const RequestValidationError& e) {
        return Response::json(nlohmann::json{{"detail", e.problems()}}, 422);
    } catch (const HttpError& e) {
        return Response::detail(e.status(), e.what());
    } catch (const core::WindowNotFoundError& e) {
        return Response::detail(404, e.what());
    } catch (const core::WindowNotActiveError& e) {
        return Response::detail(404, e.what());
    } catch (const core::UnsupportedResolutionError& e) {
        return Response::detail(400, e.what());
    } catch (const core::ConfigVersionMismatchError& e) {
        return Response::detail(400, e.what());
    } catch (...) {
        server_error_log().exception("Exception in request handler for " + request.method_text + " " +
                                     request.target);
        return Response::text("Internal Server Error", 500);
    }
}

} // namespace gemsight::server
