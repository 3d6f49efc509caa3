// A small blocking HTTP client for calls to the program's own server: Beast over a private io_context.
#include <utility> // before Asio, as everywhere in this folder

#include "server/http_client.hpp"

#include "server/close_on_exec.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace gemsight::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t RESPONSE_BODY_LIMIT = 16 * 1024 * 1024;

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

http::verb verb_of(Method method) {
    switch (method) {
    case Method::GET:
        return http::verb::get;
    case Method::HEAD:
        return http::verb::head;
    case Method::POST:
        return http::verb::post;
    case Method::PUT:
        return http::verb::put;
    case Method::PATCH:
        return http::verb::patch;
    case Method::DELETE:
        return http::verb::delete_;
    case Method::OPTIONS:
        return http::verb::options;
    case Method::OTHER:
        break;
    }
    throw HttpClientError("unsupported request method");
}

// One request's asynchronous steps, run to the end on the calling thread.
class Exchange {
public:
    Exchange(const HttpUrl& url, http::request<http::string_body> request, std::chrono::milliseconds timeout)
        : url_(url), request_(std::move(request)), timer_(io_, timeout), timeout_(timeout) {
        parser_.body_limit(RESPONSE_BODY_LIMIT);
    }

    HttpClientResponse run() {
        timer_.async_wait([this](const beast::error_code& ec) {
            if (!ec) { // the time limit passed, not cancelled: abandon whatever step is running
                timed_out_ = true;
                resolver_.cancel();
                beast::error_code ignored;
                stream_.socket().close(ignored);
            }
        });
        resolver_.async_resolve(
            url_.host, std::to_string(url_.port),
            [this](const beast::error_code& ec, const tcp::resolver::results_type& results) {
                on_resolved(ec, results);
            });
        io_.run();
        if (timed_out_) {
            throw HttpClientError(fmt::format("timed out after {:.1f} s", timer_seconds()));
        }
        if (failure_) {
            throw HttpClientError(failure_.message());
        }
        return HttpClientResponse{static_cast<int>(parser_.get().result_int()),
                                  std::move(parser_.get().body())};
    }

private:
    void fail(const beast::error_code& ec) {
        failure_ = ec;
        timer_.cancel();
    }

    void on_resolved(const beast::error_code& ec, const tcp::resolver::results_type& results) {
        if (ec) {
            return fail(ec);
        }
        stream_.async_connect(results, [this](const beast::error_code& connect_ec, const tcp::endpoint&) {
            if (connect_ec) {
                return fail(connect_ec);
            }
            close_on_exec(stream_.socket().native_handle());
            http::async_write(stream_, request_, [this](const beast::error_code& write_ec, std::size_t) {
                if (write_ec) {
                    return fail(write_ec);
                }
                http::async_read(stream_, buffer_, parser_,
                                 [this](const beast::error_code& read_ec, std::size_t) {
                                     if (read_ec) {
                                         return fail(read_ec);
                                     }
                                     beast::error_code ignored;
                                     stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
                                     timer_.cancel();
                                 });
            });
        });
    }

    [[nodiscard]] double timer_seconds() const { return std::chrono::duration<double>(timeout_).count(); }

    HttpUrl url_;
    http::request<http::string_body> request_;
    asio::io_context io_;
    tcp::resolver resolver_{io_};
    beast::tcp_stream stream_{io_};
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    http::response_parser<http::string_body> parser_;
    std::chrono::milliseconds timeout_;
    bool timed_out_ = false;
    beast::error_code failure_;
};

} // namespace

HttpUrl parse_http_url(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    if (!starts_with_ignoring_case(url, scheme)) {
        throw HttpClientError(fmt::format("unsupported URL (only http:// is supported): {}", url));
    }
    std::string_view rest = url.substr(scheme.size());
    const auto path_start = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, path_start);
    HttpUrl parsed;
    if (path_start != std::string_view::npos) {
        std::string_view target = rest.substr(path_start);
        target = target.substr(0, target.find('#'));
        parsed.target =
            target.empty() || target.front() != '/' ? "/" + std::string(target) : std::string(target);
    }
    std::string_view port_text;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            throw HttpClientError(fmt::format("malformed host in URL: {}", url));
        }
        parsed.host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                throw HttpClientError(fmt::format("malformed host in URL: {}", url));
            }
            port_text = after.substr(1);
        }
    } else {
        const auto colon = authority.rfind(':');
        parsed.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            port_text = authority.substr(colon + 1);
        }
    }
    if (parsed.host.empty()) {
        throw HttpClientError(fmt::format("URL has no host: {}", url));
    }
    if (!port_text.empty()) {
        unsigned int port = 0;
        const auto [end, error] =
            std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        if (error != std::errc{} || end != port_text.data() + port_text.size() || port == 0 || port > 65535) {
            throw HttpClientError(fmt::format("malformed port in URL: {}", url));
        }
        parsed.port = static_cast<std::uint16_t>(port);
    }
    return parsed;
}

HttpClient::HttpClient(std::chrono::milliseconds timeout) : timeout_(timeout) {}

HttpClientResponse HttpClient::request(Method method, std::string_view url,
                                       const std::optional<std::string>& body,
                                       std::string_view content_type) {
    if (closed_) {
        throw HttpClientError("the client has been closed");
    }
    const HttpUrl parsed = parse_http_url(url);
    http::request<http::string_body> message{verb_of(method), parsed.target, 11};
    const bool ipv6 = parsed.host.find(':') != std::string::npos;
    message.set(http::field::host, ipv6 ? fmt::format("[{}]:{}", parsed.host, parsed.port)
                                        : fmt::format("{}:{}", parsed.host, parsed.port));
    message.set(http::field::user_agent, "Gemsight");
    message.set(http::field::connection, "close");
    if (body) {
        message.set(http::field::content_type, std::string(content_type));
        message.body() = *body;
    }
    message.prepare_payload();

    Exchange exchange(parsed, std::move(message), timeout_);
    return exchange.run();
}

HttpClientResponse HttpClient::post_json(std::string_view url, const std::optional<std::string>& json_body) {
    return request(Method::POST, url, json_body, "application/json");
}

} // namespace gemsight::server
