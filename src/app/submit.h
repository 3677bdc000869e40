// Sending a kept replay to a shared leaderboard (`glowhop --submit`): the server plays the run
// back itself and ranks the score its own playback reaches. The first run under a name answers
// with the name's token, kept in the player's folder for the runs that follow.
#pragma once
#include <string>
#include <vector>

constexpr size_t MaxSubmittedReplayBytes = 4u << 20;  // what a server takes

struct SubmitRequest {
    std::string file;
    std::string server;  // http:// or https://, with or without a trailing "/"
    std::string name;
    int waitSeconds = 600;  // for the verdict, before giving up waiting (the run stays sent)
    int pollMs = 1000;
};

// Sends the run and waits for its verdict, telling the player how it goes on stdout (errors on
// stderr). 0: verified; 1: refused, rejected, unreachable or still pending; 2: the file cannot
// be read.
int SubmitRun(const SubmitRequest& request);

// The server's address with its trailing slashes taken off; empty when it is no http(s) URL
// with a host (`why` says what is wrong).
std::string ServerBase(const std::string& url, std::string& why);

// The name as the server keeps it: spaces trimmed at both ends.
std::string TrimmedName(const std::string& name);

// The token file's lines ("SERVER<TAB>NAME<TAB>TOKEN"): the token kept for a server and name
// (empty when there is none), and the lines with one set (replacing any older one).
std::string FindNameToken(const std::vector<std::string>& lines, const std::string& server,
                          const std::string& name);
std::vector<std::string> WithNameToken(const std::vector<std::string>& lines,
                                       const std::string& server, const std::string& name,
                                       const std::string& token);
