/*
 * Plain copyable data that InitMissions fills and Config::AllMissions owns; the defaults describe
 * a free flight with "<=" on both star thresholds.
 */
#pragma once
// One record of the mission catalogue.
#include <string>

class OneMission {
public:
    int Id = 1;
    std::string strType;
    int Type = 0;
    bool HasSB = false;
    int TypeSB = 0;
    float star3 = 0;
    float star2 = 0;
    std::string starmsg;
    std::string starunite;
    std::string starsigne3 = "<=";
    std::string starsigne2 = "<=";
    std::string introCam1, introCam2, introCam3;
    float opt1 = 0, opt2 = 0, opt3 = 0;
    std::string line1;
    std::string line2;
};
