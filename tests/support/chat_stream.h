// The chat service's wire format as scripted servers speak it: the streamed reply (one "data: " line per
// piece, each followed by an empty line, and the end marker), the error record, and the messages a request
// sent.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/json_text.h"
#include "tests/support/loopback_server.h"

namespace testsupport {

// One "data: " line carrying `content`, with the empty line after it.
inline std::string chunkLine(const std::string& content) {
  foundation::Json chunk = {
      {"id", "chatcmpl-1"},
      {"object", "chat.completion.chunk"},
      {"choices", {{{"index", 0}, {"delta", {{"content", content}}}, {"finish_reason", nullptr}}}}};
  return "data: " + chunk.dump() + "\n\n";
}

// A whole streamed body: a chunk per piece, then "data: [DONE]".
inline std::string streamedBody(const std::vector<std::string>& pieces) {
  std::string body;
  for (const auto& piece : pieces) body += chunkLine(piece);
  return body + "data: [DONE]\n\n";
}

// Serves every POST to `path` the streamed reply of `pieces`, whole at once.
inline void replyStreaming(LoopbackServer& server, const std::string& path,
                           const std::vector<std::string>& pieces) {
  server.reply("POST", path, ScriptedReply::text(streamedBody(pieces), 200, "text/event-stream"));
}

// Serves every POST to `path` the streamed reply of `pieces`, each piece (the last with the end marker)
// written only once the returned gate lets it go.
inline std::shared_ptr<PieceGate> replyStreamingGated(LoopbackServer& server, const std::string& path,
                                                      const std::vector<std::string>& pieces) {
  auto gate = std::make_shared<PieceGate>();
  std::vector<std::string> body;
  for (const auto& piece : pieces) body.push_back(chunkLine(piece));
  if (!body.empty()) body.back() += "data: [DONE]\n\n";
  auto reply = ScriptedReply::inPieces(std::move(body), gate);
  reply.contentType = "text/event-stream";
  server.reply("POST", path, std::move(reply));
  return gate;
}

// The service's error record with this message.
inline std::string errorBody(const std::string& message) {
  foundation::Json body = {{"error", {{"message", message}, {"type", "invalid_request_error"}}}};
  return body.dump();
}

// The messages a recorded request sent, as (role, content) pairs.
inline std::vector<std::pair<std::string, std::string>> sentMessages(const RecordedRequest& request) {
  std::vector<std::pair<std::string, std::string>> messages;
  const foundation::Json body = foundation::parseJson(request.body);
  for (const auto& message : body.at("messages")) {
    messages.emplace_back(message.at("role").get<std::string>(), message.at("content").get<std::string>());
  }
  return messages;
}

}  // namespace testsupport
