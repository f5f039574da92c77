#pragma once

#include <set>
#include <string>

namespace Corvane::Device {

// The attribute filter of the AI object search: per attribute the device's
// value strings that are accepted ("Male", "Red", "Wear", "No" ...), compared
// exactly. An empty set puts no condition on its attribute; the values of
// one set are alternatives.
struct MetaFilter
{
    std::set<std::string> personGender;
    std::set<std::string> personClothingTop;
    std::set<std::string> personClothingBottom;
    std::set<std::string> personBag;
    std::set<std::string> faceGender;
    std::set<std::string> faceAgeType;
    std::set<std::string> faceHat; // never filled: no screen offers the hat
    std::set<std::string> faceOpticals;
    std::set<std::string> faceMask;
    std::set<std::string> vehicleType;
    std::set<std::string> vehicleColor;
    std::string ocrLicensePlateText; // UTF-8 wildcard pattern, see LicensePlatePattern

    bool isEmpty() const
    {
        return personGender.empty() && personClothingTop.empty() && personClothingBottom.empty() &&
               personBag.empty() && faceGender.empty() && faceAgeType.empty() && faceHat.empty() &&
               faceOpticals.empty() && faceMask.empty() && vehicleType.empty() && vehicleColor.empty() &&
               ocrLicensePlateText.empty();
    }

    bool operator==(const MetaFilter& other) const
    {
        return personGender == other.personGender && personClothingTop == other.personClothingTop &&
               personClothingBottom == other.personClothingBottom && personBag == other.personBag &&
               faceGender == other.faceGender && faceAgeType == other.faceAgeType && faceHat == other.faceHat &&
               faceOpticals == other.faceOpticals && faceMask == other.faceMask &&
               vehicleType == other.vehicleType && vehicleColor == other.vehicleColor &&
               ocrLicensePlateText == other.ocrLicensePlateText;
    }
    bool operator!=(const MetaFilter& other) const { return !(*this == other); }
};

} // namespace Corvane::Device
