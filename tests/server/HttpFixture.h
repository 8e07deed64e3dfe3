#pragma once
// A backend served over HTTP on a free loopback port inside the test process,
// and a small client that answers status and JSON body.

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <sstream>
#include <thread>

#include "LoginId.h"
#include "TempDatabase.h"
#include "contract/Wire.h"
#include "server/BackendService.h"
#include "server/Storage.h"
#include "server/http/ApiServer.h"

namespace route = server::route;

struct HttpAnswer {
    int Status = 0;  // 0: no answer (connection failed)
    nlohmann::json Body;
    httplib::Headers Headers;
    std::string Code() const {
        return Body.is_object() && Body.contains("error") ? Body["error"].value("code", "") : "";
    }
};

class HttpFixture : public ::testing::Test {
protected:
    // On the test's SQLite file, or on the storage given.
    void Start(server::http::ApiSettings api = {}, server::BackendSettings backend = {},
               std::unique_ptr<server::Storage> storage = nullptr) {
        backend.DatabasePath = mTemp.File();
        backend.Now = [this] { return mNow; };
        auto opened = storage ? server::BackendService::Open(backend, std::move(storage))
                              : server::BackendService::Open(backend);
        ASSERT_TRUE(opened.Ok()) << opened.Error().Message;
        mService = std::move(opened.Value());
        api.Host = "127.0.0.1";
        api.Port = 0;
        mServer = std::make_unique<server::http::ApiServer>(*mService, api, mServerLog);
        server::http::RegisterGameRoutes(*mServer);
        if (mMount) mMount(*mServer);
        auto port = mServer->Bind();
        ASSERT_TRUE(port.Ok()) << port.Error().Message;
        mPort = port.Value();
        mThread = std::thread([this] { mServer->Run(); });
        // Over HTTPS the test's own client waits; this one speaks plain HTTP.
        if (!api.TlsCertFile.empty()) return;
        for (int i = 0; i < 200 && Send("GET", route::Health).Status != 200; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void TearDown() override {
        if (mServer) mServer->Stop();
        if (mThread.joinable()) mThread.join();
    }

    // The server's log, read once the server has stopped: it writes a request's
    // line on its own thread after the answer, so a live read races that line.
    std::string StoppedServerLog() {
        // The qualified call skips overrides in derived fixtures. The later TearDown then finds no
        // server and no joinable thread and does nothing.
        HttpFixture::TearDown();
        mServer.reset();
        return mLogText.str();
    }

    HttpAnswer Send(const std::string& method, const std::string& path, const std::string& ticket = "",
                    const std::optional<nlohmann::json>& body = std::nullopt,
                    const std::string& contentType = "application/json", const std::string* rawBody = nullptr) {
        httplib::Client client("127.0.0.1", mPort);
        client.set_read_timeout(10, 0);
        httplib::Headers headers;
        if (!ticket.empty()) headers.emplace("Authorization", "Bearer " + ticket);
        const std::string text = rawBody ? *rawBody : body ? body->dump() : std::string();
        httplib::Result result = method == "GET"     ? client.Get(path.c_str(), headers)
                                 : method == "POST"  ? client.Post(path.c_str(), headers, text, contentType.c_str())
                                 : method == "PUT"   ? client.Put(path.c_str(), headers, text, contentType.c_str())
                                 : method == "PATCH" ? client.Patch(path.c_str(), headers, text, contentType.c_str())
                                                     : client.Delete(path.c_str(), headers);
        HttpAnswer answer;
        if (!result) return answer;
        answer.Status = result->status;
        answer.Headers = result->headers;
        answer.Body = nlohmann::json::parse(result->body, nullptr, false);
        return answer;
    }

    // Logs in (creating the player) and answers the ticket; the player id goes to *playerId.
    std::string Login(const std::string& customId, std::string* playerId = nullptr) {
        auto answer =
            Send("POST", route::Login, "",
                 nlohmann::json{{"title_id", "vantorel-local"}, {"custom_id", LoginId(customId)}, {"create_account", true}});
        EXPECT_EQ(answer.Status, 200) << answer.Body.dump();
        if (playerId) *playerId = answer.Body.value("player_id", "");
        return answer.Body.value("session_ticket", "");
    }

    TempDatabase mTemp;
    std::chrono::steady_clock::time_point mNow{};
    std::ostringstream mLogText;
    server::http::ServerLog mServerLog{mLogText};
    std::unique_ptr<server::BackendService> mService;
    std::unique_ptr<server::http::ApiServer> mServer;
    std::thread mThread;
    int mPort = 0;
    // More routes (the console) put on the server before it starts.
    std::function<void(server::http::ApiServer&)> mMount;
};
