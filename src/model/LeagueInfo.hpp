#pragma once
// One row of the league ranking.

#include "platform/Ref.hpp"

#include <string>

class LeagueInfo : public nv::Ref {
public:
    LeagueInfo();
    // `name` as read from the row, trailing blanks already trimmed by the reader.
    LeagueInfo(std::string name, int rank, int score);
    ~LeagueInfo() override;

    LeagueInfo(const LeagueInfo&) = delete;
    LeagueInfo& operator=(const LeagueInfo&) = delete;

    std::string strName;
    int nRank = 0;
    int nScore = 0;
};
