#pragma once
// The AI vehicles' sample data: profiles of the helicopter and the boat, the
// rearming menu's "farppos.def".
#include <cstdint>
#include <string>
#include <vector>

// The sample layout's lines (as "farppos.def" holds them, without line ends).
std::vector<std::string> dkaiveh_FarpLines();
// A "farppos.def" of those lines, plain (seed 0) or scrambled.
std::vector<uint8_t> dkaiveh_Farp(const std::vector<std::string>& lines, uint32_t seed);
// The profile lines of the sample helicopter and boat.
std::vector<std::string> dkaiveh_HeloProfile();
std::vector<std::string> dkaiveh_BoatProfile();

struct DkItem;
struct DkBmsMission;
// The sample item table's AI vehicles and rearming pad.
void dkaiveh_AddSampleItems(std::vector<DkItem>& items);
// The sample mission's gunship on patrol, the jeep's patrol route, a boat and a rearming pad.
void dkaiveh_AddSampleVehicles(DkBmsMission& mission);
