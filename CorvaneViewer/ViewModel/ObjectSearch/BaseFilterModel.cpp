/*
 * Holds the visible and checked state of the option buttons of an object search and translates
 * between buttons and device attribute values. One option number ties everything together: it
 * indexes the value table, both setter tables and both state arrays. Search results come in
 * through showOptionButtonsOf, which turns reported values into visible buttons; checked buttons
 * go out through checkedOptionsFilter and can be restored with checkOptionsOf. Changes by number
 * pass through the named setters, so each one also emits the signal of its own button.
 */
#include "BaseFilterModel.h"

#include "Log.h"

#include <Requests/DeviceSearchRequests.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

using Corvane::Device::AiClassType;
using Corvane::Device::MetaAttribute;
using Corvane::Device::MetaFilter;

namespace {

using FilterSet = std::set<std::string> MetaFilter::*;
using ResultList = std::vector<std::string> MetaAttribute::*;
using Setter = void (BaseFilterModel::*)(bool);

// Ties one button to the filter set it belongs to and the text it stands for. Both parts are
// needed to identify an option, since the same text occurs under several attributes: "Black" is
// option 2 for the top, 11 for the bottom and 39 for a vehicle.
struct Option
{
    // A pointer to member, so one loop can reach the right set of any MetaFilter without a switch
    // over attributes.
    FilterSet field;
    const char* value; // as the device reports it; null for the hat
};

// One row per option, in property order.
const Option kOptions[BaseFilterModel::OptionCount] = {
    {&MetaFilter::personGender, "Male"}, // 0 PersonGenderMale
    {&MetaFilter::personGender, "Female"}, // 1 PersonGenderFemale
    {&MetaFilter::personClothingTop, "Black"}, // 2 PersonClothingTopBlack
    {&MetaFilter::personClothingTop, "Gray"}, // 3 PersonClothingTopGray
    {&MetaFilter::personClothingTop, "White"}, // 4 PersonClothingTopWhite
    {&MetaFilter::personClothingTop, "Red"}, // 5 PersonClothingTopRed
    {&MetaFilter::personClothingTop, "Orange"}, // 6 PersonClothingTopOrange
    {&MetaFilter::personClothingTop, "Yellow"}, // 7 PersonClothingTopYellow
    {&MetaFilter::personClothingTop, "Green"}, // 8 PersonClothingTopGreen
    {&MetaFilter::personClothingTop, "Blue"}, // 9 PersonClothingTopBlue
    {&MetaFilter::personClothingTop, "Purple"}, // 10 PersonClothingTopPurple
    {&MetaFilter::personClothingBottom, "Black"}, // 11 PersonClothingBottomBlack
    {&MetaFilter::personClothingBottom, "Gray"}, // 12 PersonClothingBottomGray
    {&MetaFilter::personClothingBottom, "White"}, // 13 PersonClothingBottomWhite
    {&MetaFilter::personClothingBottom, "Red"}, // 14 PersonClothingBottomRed
    {&MetaFilter::personClothingBottom, "Orange"}, // 15 PersonClothingBottomOrange
    {&MetaFilter::personClothingBottom, "Yellow"}, // 16 PersonClothingBottomYellow
    {&MetaFilter::personClothingBottom, "Green"}, // 17 PersonClothingBottomGreen
    {&MetaFilter::personClothingBottom, "Blue"}, // 18 PersonClothingBottomBlue
    {&MetaFilter::personClothingBottom, "Purple"}, // 19 PersonClothingBottomPurple
    {&MetaFilter::personBag, "Wear"}, // 20 PersonBagWear
    {&MetaFilter::personBag, "No"}, // 21 PersonBagNoWear
    {&MetaFilter::faceGender, "Male"}, // 22 FaceGenderMale
    {&MetaFilter::faceGender, "Female"}, // 23 FaceGenderFemale
    {&MetaFilter::faceAgeType, "Young"}, // 24 FaceAgeTypeYoung
    {&MetaFilter::faceAgeType, "Adult"}, // 25 FaceAgeTypeAdult
    {&MetaFilter::faceAgeType, "Middle"}, // 26 FaceAgeTypeMiddle
    {&MetaFilter::faceAgeType, "Senior"}, // 27 FaceAgeTypeSenior
    {&MetaFilter::faceHat, nullptr}, // 28 FaceHatWear
    {&MetaFilter::faceHat, nullptr}, // 29 FaceHatNoWear
    {&MetaFilter::faceOpticals, "Wear"}, // 30 FaceOpticalsWear
    {&MetaFilter::faceOpticals, "No"}, // 31 FaceOpticalsNoWear
    {&MetaFilter::faceMask, "Wear"}, // 32 FaceMaskWear
    {&MetaFilter::faceMask, "No"}, // 33 FaceMaskNoWear
    {&MetaFilter::vehicleType, "Car"}, // 34 VehicleTypeCar
    {&MetaFilter::vehicleType, "Bus"}, // 35 VehicleTypeBus
    {&MetaFilter::vehicleType, "Truck"}, // 36 VehicleTypeTruck
    {&MetaFilter::vehicleType, "Motorcycle"}, // 37 VehicleTypeMotorcycle
    {&MetaFilter::vehicleType, "Bicycle"}, // 38 VehicleTypeBicycle
    {&MetaFilter::vehicleColor, "Black"}, // 39 VehicleColorBlack
    {&MetaFilter::vehicleColor, "Gray"}, // 40 VehicleColorGray
    {&MetaFilter::vehicleColor, "White"}, // 41 VehicleColorWhite
    {&MetaFilter::vehicleColor, "Red"}, // 42 VehicleColorRed
    {&MetaFilter::vehicleColor, "Orange"}, // 43 VehicleColorOrange
    {&MetaFilter::vehicleColor, "Yellow"}, // 44 VehicleColorYellow
    {&MetaFilter::vehicleColor, "Green"}, // 45 VehicleColorGreen
    {&MetaFilter::vehicleColor, "Blue"}, // 46 VehicleColorBlue
    {&MetaFilter::vehicleColor, "Purple"}, // 47 VehicleColorPurple
};

// Position is the option number, so this order must match kOptions and the literal index inside
// each setter. Swapping two entries would still compile but would show the wrong button. Too many
// entries fail to compile; too few leave null pointers at the end, which setOptionVisible would
// then call.
const Setter kVisibleSetters[BaseFilterModel::OptionCount] = {
    &BaseFilterModel::setIsPersonGenderMaleButtonVisible,
    &BaseFilterModel::setIsPersonGenderFemaleButtonVisible,
    &BaseFilterModel::setIsPersonClothingTopBlackButtonVisible,
    &BaseFilterModel::setIsPersonClothingTopGrayButtonVisible,
    &BaseFilterModel::setIsPersonClothingTopWhiteButtonVisible,
    &BaseFilterModel::setIsPersonClothingTopRedButtonVisible,
    &BaseFilterModel::setIsPersonClothingTopOrangeButtonVisible,
    &BaseFilterModel::setIsPersonClothingTopYellowButtonVisible,
    &BaseFilterModel::setIsPersonClothingTopGreenButtonVisible,
    &BaseFilterModel::setIsPersonClothingTopBlueButtonVisible,
    &BaseFilterModel::setIsPersonClothingTopPurpleButtonVisible,
    &BaseFilterModel::setIsPersonClothingBottomBlackButtonVisible,
    &BaseFilterModel::setIsPersonClothingBottomGrayButtonVisible,
    &BaseFilterModel::setIsPersonClothingBottomWhiteButtonVisible,
    &BaseFilterModel::setIsPersonClothingBottomRedButtonVisible,
    &BaseFilterModel::setIsPersonClothingBottomOrangeButtonVisible,
    &BaseFilterModel::setIsPersonClothingBottomYellowButtonVisible,
    &BaseFilterModel::setIsPersonClothingBottomGreenButtonVisible,
    &BaseFilterModel::setIsPersonClothingBottomBlueButtonVisible,
    &BaseFilterModel::setIsPersonClothingBottomPurpleButtonVisible,
    &BaseFilterModel::setIsPersonBagWearButtonVisible,
    &BaseFilterModel::setIsPersonBagNoWearButtonVisible,
    &BaseFilterModel::setIsFaceGenderMaleButtonVisible,
    &BaseFilterModel::setIsFaceGenderFemaleButtonVisible,
    &BaseFilterModel::setIsFaceAgeTypeYoungButtonVisible,
    &BaseFilterModel::setIsFaceAgeTypeAdultButtonVisible,
    &BaseFilterModel::setIsFaceAgeTypeMiddleButtonVisible,
    &BaseFilterModel::setIsFaceAgeTypeSeniorButtonVisible,
    &BaseFilterModel::setIsFaceHatWearButtonVisible,
    &BaseFilterModel::setIsFaceHatNoWearButtonVisible,
    &BaseFilterModel::setIsFaceOpticalsWearButtonVisible,
    &BaseFilterModel::setIsFaceOpticalsNoWearButtonVisible,
    &BaseFilterModel::setIsFaceMaskWearButtonVisible,
    &BaseFilterModel::setIsFaceMaskNoWearButtonVisible,
    &BaseFilterModel::setIsVehicleTypeCarButtonVisible,
    &BaseFilterModel::setIsVehicleTypeBusButtonVisible,
    &BaseFilterModel::setIsVehicleTypeTruckButtonVisible,
    &BaseFilterModel::setIsVehicleTypeMotorcycleButtonVisible,
    &BaseFilterModel::setIsVehicleTypeBicycleButtonVisible,
    &BaseFilterModel::setIsVehicleColorBlackButtonVisible,
    &BaseFilterModel::setIsVehicleColorGrayButtonVisible,
    &BaseFilterModel::setIsVehicleColorWhiteButtonVisible,
    &BaseFilterModel::setIsVehicleColorRedButtonVisible,
    &BaseFilterModel::setIsVehicleColorOrangeButtonVisible,
    &BaseFilterModel::setIsVehicleColorYellowButtonVisible,
    &BaseFilterModel::setIsVehicleColorGreenButtonVisible,
    &BaseFilterModel::setIsVehicleColorBlueButtonVisible,
    &BaseFilterModel::setIsVehicleColorPurpleButtonVisible,
};

// Same order and same rule as kVisibleSetters. A new option needs a row in kOptions, an entry in
// both setter tables and a setter pair using the same index. Inserting it in the middle shifts the
// numbers of all later options, including the literals in their setters.
const Setter kCheckedSetters[BaseFilterModel::OptionCount] = {
    &BaseFilterModel::setIsPersonGenderMaleButtonChecked,
    &BaseFilterModel::setIsPersonGenderFemaleButtonChecked,
    &BaseFilterModel::setIsPersonClothingTopBlackButtonChecked,
    &BaseFilterModel::setIsPersonClothingTopGrayButtonChecked,
    &BaseFilterModel::setIsPersonClothingTopWhiteButtonChecked,
    &BaseFilterModel::setIsPersonClothingTopRedButtonChecked,
    &BaseFilterModel::setIsPersonClothingTopOrangeButtonChecked,
    &BaseFilterModel::setIsPersonClothingTopYellowButtonChecked,
    &BaseFilterModel::setIsPersonClothingTopGreenButtonChecked,
    &BaseFilterModel::setIsPersonClothingTopBlueButtonChecked,
    &BaseFilterModel::setIsPersonClothingTopPurpleButtonChecked,
    &BaseFilterModel::setIsPersonClothingBottomBlackButtonChecked,
    &BaseFilterModel::setIsPersonClothingBottomGrayButtonChecked,
    &BaseFilterModel::setIsPersonClothingBottomWhiteButtonChecked,
    &BaseFilterModel::setIsPersonClothingBottomRedButtonChecked,
    &BaseFilterModel::setIsPersonClothingBottomOrangeButtonChecked,
    &BaseFilterModel::setIsPersonClothingBottomYellowButtonChecked,
    &BaseFilterModel::setIsPersonClothingBottomGreenButtonChecked,
    &BaseFilterModel::setIsPersonClothingBottomBlueButtonChecked,
    &BaseFilterModel::setIsPersonClothingBottomPurpleButtonChecked,
    &BaseFilterModel::setIsPersonBagWearButtonChecked,
    &BaseFilterModel::setIsPersonBagNoWearButtonChecked,
    &BaseFilterModel::setIsFaceGenderMaleButtonChecked,
    &BaseFilterModel::setIsFaceGenderFemaleButtonChecked,
    &BaseFilterModel::setIsFaceAgeTypeYoungButtonChecked,
    &BaseFilterModel::setIsFaceAgeTypeAdultButtonChecked,
    &BaseFilterModel::setIsFaceAgeTypeMiddleButtonChecked,
    &BaseFilterModel::setIsFaceAgeTypeSeniorButtonChecked,
    &BaseFilterModel::setIsFaceHatWearButtonChecked,
    &BaseFilterModel::setIsFaceHatNoWearButtonChecked,
    &BaseFilterModel::setIsFaceOpticalsWearButtonChecked,
    &BaseFilterModel::setIsFaceOpticalsNoWearButtonChecked,
    &BaseFilterModel::setIsFaceMaskWearButtonChecked,
    &BaseFilterModel::setIsFaceMaskNoWearButtonChecked,
    &BaseFilterModel::setIsVehicleTypeCarButtonChecked,
    &BaseFilterModel::setIsVehicleTypeBusButtonChecked,
    &BaseFilterModel::setIsVehicleTypeTruckButtonChecked,
    &BaseFilterModel::setIsVehicleTypeMotorcycleButtonChecked,
    &BaseFilterModel::setIsVehicleTypeBicycleButtonChecked,
    &BaseFilterModel::setIsVehicleColorBlackButtonChecked,
    &BaseFilterModel::setIsVehicleColorGrayButtonChecked,
    &BaseFilterModel::setIsVehicleColorWhiteButtonChecked,
    &BaseFilterModel::setIsVehicleColorRedButtonChecked,
    &BaseFilterModel::setIsVehicleColorOrangeButtonChecked,
    &BaseFilterModel::setIsVehicleColorYellowButtonChecked,
    &BaseFilterModel::setIsVehicleColorGreenButtonChecked,
    &BaseFilterModel::setIsVehicleColorBlueButtonChecked,
    &BaseFilterModel::setIsVehicleColorPurpleButtonChecked,
};

// Which values of a result make buttons visible: the result's list, the
// filter attribute whose options it names, and how many leading values
// count.
struct ShownValues
{
    // The strings the result carries for one attribute, read in the order in which the result
    // lists them.
    ResultList list;
    // Needed beside the list because the result and the filter are different types with partly
    // different member names, such as faceGlasses and faceOpticals.
    FilterSet field;
    // An upper limit only: a shorter or empty list is used as far as it goes.
    std::size_t count;
};

// A person result can show up to six buttons: one gender, two top colours, two bottom colours and
// one bag state. For example, "Male", top "Red" and "Blue", bottom "Black" and bag "No" show
// options 0, 5, 9, 11 and 21.
const ShownValues kPersonValues[] = {
    {&MetaAttribute::personGender, &MetaFilter::personGender, 1},
    {&MetaAttribute::personClothingTopColor, &MetaFilter::personClothingTop, 2},
    {&MetaAttribute::personClothingBottomColor, &MetaFilter::personClothingBottom, 2},
    {&MetaAttribute::personBag, &MetaFilter::personBag, 1},
};
// Each face attribute contributes at most its first value, so a face shows up to four buttons. The
// hat has no row here, as its options carry no value to look up.
const ShownValues kFaceValues[] = {
    {&MetaAttribute::faceGender, &MetaFilter::faceGender, 1},
    {&MetaAttribute::faceAge, &MetaFilter::faceAgeType, 1},
    {&MetaAttribute::faceGlasses, &MetaFilter::faceOpticals, 1},
    {&MetaAttribute::faceMask, &MetaFilter::faceMask, 1},
};
// A vehicle shows at most three buttons: one type and two colours. "Truck" with "White" and "Red"
// shows options 36, 41 and 42.
const ShownValues kVehicleValues[] = {
    {&MetaAttribute::vehicleType, &MetaFilter::vehicleType, 1},
    {&MetaAttribute::vehicleColor, &MetaFilter::vehicleColor, 2},
};

// Guards every access by a number from outside. It also rejects the -1 that FindOption returns, so
// callers can pass that result on unchecked.
bool InRange(int option)
{
    return option >= 0 && option < BaseFilterModel::OptionCount;
}

// Turns an attribute and a reported text into an option number, or -1 when no row has both. The
// pairs with a value are unique in the table, so the first match is the only one.
int FindOption(FilterSet field, const std::string& value)
{
    // The null test must come before the comparison, because comparing a std::string with a null
    // pointer is undefined. The comparison is exact and case-sensitive: "Red" matches, "red" does
    // not.
    for (int i = 0; i < BaseFilterModel::OptionCount; ++i)
        if (kOptions[i].field == field && kOptions[i].value && value == kOptions[i].value)
            return i;
    return -1;
}

} // namespace

BaseFilterModel::BaseFilterModel(QObject* parent)
    : QObject(parent)
{
}

BaseFilterModel::~BaseFilterModel() = default;

// Model for all the visibility setters: store the flag at the option's index, then emit the
// button's signal. There is no test for an unchanged value, so setting the same state again still
// emits. The checked flag is left alone, so hiding a button does not uncheck it.
void BaseFilterModel::setIsPersonGenderMaleButtonVisible(bool isPersonGenderMaleButtonVisible)
{
    // Stored before the signal goes out, so a directly connected slot that calls
    // isOptionVisible(0) already reads the new state.
    m_visible[0] = isPersonGenderMaleButtonVisible;
    emit personGenderMaleButtonVisibleChanged(isPersonGenderMaleButtonVisible);
}

// Male and female are independent flags. After one result with "Male" and another with "Female",
// both buttons are visible, because showing one does not hide the other.
void BaseFilterModel::setIsPersonGenderFemaleButtonVisible(bool isPersonGenderFemaleButtonVisible)
{
    m_visible[1] = isPersonGenderFemaleButtonVisible;
    emit personGenderFemaleButtonVisibleChanged(isPersonGenderFemaleButtonVisible);
}

// First of the nine top colours, options 2 to 10. They run in the order black, gray, white, red,
// orange, yellow, green, blue, purple, which the bottom and vehicle colours repeat.
void BaseFilterModel::setIsPersonClothingTopBlackButtonVisible(bool isPersonClothingTopBlackButtonVisible)
{
    m_visible[2] = isPersonClothingTopBlackButtonVisible;
    emit personClothingTopBlackButtonVisibleChanged(isPersonClothingTopBlackButtonVisible);
}

// Reached from a result only when the device spells the colour "Gray"; another spelling finds no
// option and shows nothing.
void BaseFilterModel::setIsPersonClothingTopGrayButtonVisible(bool isPersonClothingTopGrayButtonVisible)
{
    m_visible[3] = isPersonClothingTopGrayButtonVisible;
    emit personClothingTopGrayButtonVisibleChanged(isPersonClothingTopGrayButtonVisible);
}

void BaseFilterModel::setIsPersonClothingTopWhiteButtonVisible(bool isPersonClothingTopWhiteButtonVisible)
{
    m_visible[4] = isPersonClothingTopWhiteButtonVisible;
    emit personClothingTopWhiteButtonVisibleChanged(isPersonClothingTopWhiteButtonVisible);
}

// Example of the path from a result: top colour "Red" is found at row 5 of kOptions,
// setOptionVisible(5, true) picks entry 5 of kVisibleSetters, and that entry is this setter.
void BaseFilterModel::setIsPersonClothingTopRedButtonVisible(bool isPersonClothingTopRedButtonVisible)
{
    m_visible[5] = isPersonClothingTopRedButtonVisible;
    emit personClothingTopRedButtonVisibleChanged(isPersonClothingTopRedButtonVisible);
}

void BaseFilterModel::setIsPersonClothingTopOrangeButtonVisible(bool isPersonClothingTopOrangeButtonVisible)
{
    m_visible[6] = isPersonClothingTopOrangeButtonVisible;
    emit personClothingTopOrangeButtonVisibleChanged(isPersonClothingTopOrangeButtonVisible);
}

void BaseFilterModel::setIsPersonClothingTopYellowButtonVisible(bool isPersonClothingTopYellowButtonVisible)
{
    m_visible[7] = isPersonClothingTopYellowButtonVisible;
    emit personClothingTopYellowButtonVisibleChanged(isPersonClothingTopYellowButtonVisible);
}

void BaseFilterModel::setIsPersonClothingTopGreenButtonVisible(bool isPersonClothingTopGreenButtonVisible)
{
    m_visible[8] = isPersonClothingTopGreenButtonVisible;
    emit personClothingTopGreenButtonVisibleChanged(isPersonClothingTopGreenButtonVisible);
}

void BaseFilterModel::setIsPersonClothingTopBlueButtonVisible(bool isPersonClothingTopBlueButtonVisible)
{
    m_visible[9] = isPersonClothingTopBlueButtonVisible;
    emit personClothingTopBlueButtonVisibleChanged(isPersonClothingTopBlueButtonVisible);
}

// Last top colour; the next index already belongs to the bottom colours, so another top colour
// cannot be added here without renumbering.
void BaseFilterModel::setIsPersonClothingTopPurpleButtonVisible(bool isPersonClothingTopPurpleButtonVisible)
{
    m_visible[10] = isPersonClothingTopPurpleButtonVisible;
    emit personClothingTopPurpleButtonVisibleChanged(isPersonClothingTopPurpleButtonVisible);
}

// Bottom colours are the top colours shifted by nine: black moves from 2 to 11, purple from 10 to
// 19. The shift is a quick check on the literals in this block.
void BaseFilterModel::setIsPersonClothingBottomBlackButtonVisible(bool isPersonClothingBottomBlackButtonVisible)
{
    m_visible[11] = isPersonClothingBottomBlackButtonVisible;
    emit personClothingBottomBlackButtonVisibleChanged(isPersonClothingBottomBlackButtonVisible);
}

void BaseFilterModel::setIsPersonClothingBottomGrayButtonVisible(bool isPersonClothingBottomGrayButtonVisible)
{
    m_visible[12] = isPersonClothingBottomGrayButtonVisible;
    emit personClothingBottomGrayButtonVisibleChanged(isPersonClothingBottomGrayButtonVisible);
}

void BaseFilterModel::setIsPersonClothingBottomWhiteButtonVisible(bool isPersonClothingBottomWhiteButtonVisible)
{
    m_visible[13] = isPersonClothingBottomWhiteButtonVisible;
    emit personClothingBottomWhiteButtonVisibleChanged(isPersonClothingBottomWhiteButtonVisible);
}

// Independent of the top: a person with a red top and a black bottom shows options 5 and 11, not
// this one.
void BaseFilterModel::setIsPersonClothingBottomRedButtonVisible(bool isPersonClothingBottomRedButtonVisible)
{
    m_visible[14] = isPersonClothingBottomRedButtonVisible;
    emit personClothingBottomRedButtonVisibleChanged(isPersonClothingBottomRedButtonVisible);
}

void BaseFilterModel::setIsPersonClothingBottomOrangeButtonVisible(bool isPersonClothingBottomOrangeButtonVisible)
{
    m_visible[15] = isPersonClothingBottomOrangeButtonVisible;
    emit personClothingBottomOrangeButtonVisibleChanged(isPersonClothingBottomOrangeButtonVisible);
}

void BaseFilterModel::setIsPersonClothingBottomYellowButtonVisible(bool isPersonClothingBottomYellowButtonVisible)
{
    m_visible[16] = isPersonClothingBottomYellowButtonVisible;
    emit personClothingBottomYellowButtonVisibleChanged(isPersonClothingBottomYellowButtonVisible);
}

void BaseFilterModel::setIsPersonClothingBottomGreenButtonVisible(bool isPersonClothingBottomGreenButtonVisible)
{
    m_visible[17] = isPersonClothingBottomGreenButtonVisible;
    emit personClothingBottomGreenButtonVisibleChanged(isPersonClothingBottomGreenButtonVisible);
}

void BaseFilterModel::setIsPersonClothingBottomBlueButtonVisible(bool isPersonClothingBottomBlueButtonVisible)
{
    m_visible[18] = isPersonClothingBottomBlueButtonVisible;
    emit personClothingBottomBlueButtonVisibleChanged(isPersonClothingBottomBlueButtonVisible);
}

void BaseFilterModel::setIsPersonClothingBottomPurpleButtonVisible(bool isPersonClothingBottomPurpleButtonVisible)
{
    m_visible[19] = isPersonClothingBottomPurpleButtonVisible;
    emit personClothingBottomPurpleButtonVisibleChanged(isPersonClothingBottomPurpleButtonVisible);
}

// The value behind this button is "Wear", which glasses and mask use as well; the attribute passed
// to FindOption is what leads to 20 rather than 30 or 32.
void BaseFilterModel::setIsPersonBagWearButtonVisible(bool isPersonBagWearButtonVisible)
{
    m_visible[20] = isPersonBagWearButtonVisible;
    emit personBagWearButtonVisibleChanged(isPersonBagWearButtonVisible);
}

// The device text for this option is "No", not the "NoWear" of the property name. A bag value
// other than "Wear" or "No" shows neither bag button.
void BaseFilterModel::setIsPersonBagNoWearButtonVisible(bool isPersonBagNoWearButtonVisible)
{
    m_visible[21] = isPersonBagNoWearButtonVisible;
    emit personBagNoWearButtonVisibleChanged(isPersonBagNoWearButtonVisible);
}

// Kept apart from the person's gender although the texts are equal: "Male" in a face result leads
// to 22, in a person result to 0.
void BaseFilterModel::setIsFaceGenderMaleButtonVisible(bool isFaceGenderMaleButtonVisible)
{
    m_visible[22] = isFaceGenderMaleButtonVisible;
    emit faceGenderMaleButtonVisibleChanged(isFaceGenderMaleButtonVisible);
}

void BaseFilterModel::setIsFaceGenderFemaleButtonVisible(bool isFaceGenderFemaleButtonVisible)
{
    m_visible[23] = isFaceGenderFemaleButtonVisible;
    emit faceGenderFemaleButtonVisibleChanged(isFaceGenderFemaleButtonVisible);
}

// The four age groups, 24 to 27, are fed from the result's faceAge list, while their filter set is
// called faceAgeType.
void BaseFilterModel::setIsFaceAgeTypeYoungButtonVisible(bool isFaceAgeTypeYoungButtonVisible)
{
    m_visible[24] = isFaceAgeTypeYoungButtonVisible;
    emit faceAgeTypeYoungButtonVisibleChanged(isFaceAgeTypeYoungButtonVisible);
}

void BaseFilterModel::setIsFaceAgeTypeAdultButtonVisible(bool isFaceAgeTypeAdultButtonVisible)
{
    m_visible[25] = isFaceAgeTypeAdultButtonVisible;
    emit faceAgeTypeAdultButtonVisibleChanged(isFaceAgeTypeAdultButtonVisible);
}

void BaseFilterModel::setIsFaceAgeTypeMiddleButtonVisible(bool isFaceAgeTypeMiddleButtonVisible)
{
    m_visible[26] = isFaceAgeTypeMiddleButtonVisible;
    emit faceAgeTypeMiddleButtonVisibleChanged(isFaceAgeTypeMiddleButtonVisible);
}

// As only the first age value of a result counts, one face shows at most one of the four age
// buttons; several faces together can show them all.
void BaseFilterModel::setIsFaceAgeTypeSeniorButtonVisible(bool isFaceAgeTypeSeniorButtonVisible)
{
    m_visible[27] = isFaceAgeTypeSeniorButtonVisible;
    emit faceAgeTypeSeniorButtonVisibleChanged(isFaceAgeTypeSeniorButtonVisible);
}

// Neither hat button is made visible by showOptionButtonsOf, since FindOption skips rows without a
// value. The state changes by calling this setter directly or by setOptionVisible(28, ...).
void BaseFilterModel::setIsFaceHatWearButtonVisible(bool isFaceHatWearButtonVisible)
{
    m_visible[28] = isFaceHatWearButtonVisible;
    emit faceHatWearButtonVisibleChanged(isFaceHatWearButtonVisible);
}

// Option 29 has the same null value as 28, so the two cannot be told apart by value, only by
// number.
void BaseFilterModel::setIsFaceHatNoWearButtonVisible(bool isFaceHatNoWearButtonVisible)
{
    m_visible[29] = isFaceHatNoWearButtonVisible;
    emit faceHatNoWearButtonVisibleChanged(isFaceHatNoWearButtonVisible);
}

// Driven by the result's faceGlasses list: "Wear" there becomes option 30 under the filter
// attribute faceOpticals.
void BaseFilterModel::setIsFaceOpticalsWearButtonVisible(bool isFaceOpticalsWearButtonVisible)
{
    m_visible[30] = isFaceOpticalsWearButtonVisible;
    emit faceOpticalsWearButtonVisibleChanged(isFaceOpticalsWearButtonVisible);
}

void BaseFilterModel::setIsFaceOpticalsNoWearButtonVisible(bool isFaceOpticalsNoWearButtonVisible)
{
    m_visible[31] = isFaceOpticalsNoWearButtonVisible;
    emit faceOpticalsNoWearButtonVisibleChanged(isFaceOpticalsNoWearButtonVisible);
}

// A face result whose mask value is "Wear" ends here with option 32; the same text as its glasses
// value ends at option 30.
void BaseFilterModel::setIsFaceMaskWearButtonVisible(bool isFaceMaskWearButtonVisible)
{
    m_visible[32] = isFaceMaskWearButtonVisible;
    emit faceMaskWearButtonVisibleChanged(isFaceMaskWearButtonVisible);
}

void BaseFilterModel::setIsFaceMaskNoWearButtonVisible(bool isFaceMaskNoWearButtonVisible)
{
    m_visible[33] = isFaceMaskNoWearButtonVisible;
    emit faceMaskNoWearButtonVisibleChanged(isFaceMaskNoWearButtonVisible);
}

// Vehicle types occupy 34 to 38. Only the first type of a result is looked up, so a single vehicle
// shows at most one of these five buttons.
void BaseFilterModel::setIsVehicleTypeCarButtonVisible(bool isVehicleTypeCarButtonVisible)
{
    m_visible[34] = isVehicleTypeCarButtonVisible;
    emit vehicleTypeCarButtonVisibleChanged(isVehicleTypeCarButtonVisible);
}

void BaseFilterModel::setIsVehicleTypeBusButtonVisible(bool isVehicleTypeBusButtonVisible)
{
    m_visible[35] = isVehicleTypeBusButtonVisible;
    emit vehicleTypeBusButtonVisibleChanged(isVehicleTypeBusButtonVisible);
}

void BaseFilterModel::setIsVehicleTypeTruckButtonVisible(bool isVehicleTypeTruckButtonVisible)
{
    m_visible[36] = isVehicleTypeTruckButtonVisible;
    emit vehicleTypeTruckButtonVisibleChanged(isVehicleTypeTruckButtonVisible);
}

void BaseFilterModel::setIsVehicleTypeMotorcycleButtonVisible(bool isVehicleTypeMotorcycleButtonVisible)
{
    m_visible[37] = isVehicleTypeMotorcycleButtonVisible;
    emit vehicleTypeMotorcycleButtonVisibleChanged(isVehicleTypeMotorcycleButtonVisible);
}

// Bicycles are a vehicle type here, so they are reached only through results whose attributeType
// is Vehicle.
void BaseFilterModel::setIsVehicleTypeBicycleButtonVisible(bool isVehicleTypeBicycleButtonVisible)
{
    m_visible[38] = isVehicleTypeBicycleButtonVisible;
    emit vehicleTypeBicycleButtonVisibleChanged(isVehicleTypeBicycleButtonVisible);
}

// Vehicle colours are the top colours shifted by 37, from black at 39 to purple at 47. A result
// may show two of them, unlike the type.
void BaseFilterModel::setIsVehicleColorBlackButtonVisible(bool isVehicleColorBlackButtonVisible)
{
    m_visible[39] = isVehicleColorBlackButtonVisible;
    emit vehicleColorBlackButtonVisibleChanged(isVehicleColorBlackButtonVisible);
}

void BaseFilterModel::setIsVehicleColorGrayButtonVisible(bool isVehicleColorGrayButtonVisible)
{
    m_visible[40] = isVehicleColorGrayButtonVisible;
    emit vehicleColorGrayButtonVisibleChanged(isVehicleColorGrayButtonVisible);
}

void BaseFilterModel::setIsVehicleColorWhiteButtonVisible(bool isVehicleColorWhiteButtonVisible)
{
    m_visible[41] = isVehicleColorWhiteButtonVisible;
    emit vehicleColorWhiteButtonVisibleChanged(isVehicleColorWhiteButtonVisible);
}

void BaseFilterModel::setIsVehicleColorRedButtonVisible(bool isVehicleColorRedButtonVisible)
{
    m_visible[42] = isVehicleColorRedButtonVisible;
    emit vehicleColorRedButtonVisibleChanged(isVehicleColorRedButtonVisible);
}

void BaseFilterModel::setIsVehicleColorOrangeButtonVisible(bool isVehicleColorOrangeButtonVisible)
{
    m_visible[43] = isVehicleColorOrangeButtonVisible;
    emit vehicleColorOrangeButtonVisibleChanged(isVehicleColorOrangeButtonVisible);
}

void BaseFilterModel::setIsVehicleColorYellowButtonVisible(bool isVehicleColorYellowButtonVisible)
{
    m_visible[44] = isVehicleColorYellowButtonVisible;
    emit vehicleColorYellowButtonVisibleChanged(isVehicleColorYellowButtonVisible);
}

void BaseFilterModel::setIsVehicleColorGreenButtonVisible(bool isVehicleColorGreenButtonVisible)
{
    m_visible[45] = isVehicleColorGreenButtonVisible;
    emit vehicleColorGreenButtonVisibleChanged(isVehicleColorGreenButtonVisible);
}

void BaseFilterModel::setIsVehicleColorBlueButtonVisible(bool isVehicleColorBlueButtonVisible)
{
    m_visible[46] = isVehicleColorBlueButtonVisible;
    emit vehicleColorBlueButtonVisibleChanged(isVehicleColorBlueButtonVisible);
}

// The highest option number. The loops over OptionCount depend on this being the last index and on
// both setter tables ending with purple as well.
void BaseFilterModel::setIsVehicleColorPurpleButtonVisible(bool isVehicleColorPurpleButtonVisible)
{
    m_visible[47] = isVehicleColorPurpleButtonVisible;
    emit vehicleColorPurpleButtonVisibleChanged(isVehicleColorPurpleButtonVisible);
}

// Model for all the checked setters, built like the visibility ones but writing m_checked. What it
// stores decides whether checkedOptionsFilter adds the option's value. Visibility is not
// consulted, so an option can be checked while its button is hidden.
void BaseFilterModel::setIsPersonGenderMaleButtonChecked(bool isPersonGenderMaleButtonChecked)
{
    // Written before the signal, so a slot that rebuilds the filter from within the signal already
    // includes this change.
    m_checked[0] = isPersonGenderMaleButtonChecked;
    emit personGenderMaleButtonCheckedChanged(isPersonGenderMaleButtonChecked);
}

// Checking this does not uncheck male. With both checked, the personGender set holds "Female" and
// "Male".
void BaseFilterModel::setIsPersonGenderFemaleButtonChecked(bool isPersonGenderFemaleButtonChecked)
{
    m_checked[1] = isPersonGenderFemaleButtonChecked;
    emit personGenderFemaleButtonCheckedChanged(isPersonGenderFemaleButtonChecked);
}

// Checked top colours collect in one set: with black and red checked, options 2 and 5, the
// filter's personClothingTop holds "Black" and "Red".
void BaseFilterModel::setIsPersonClothingTopBlackButtonChecked(bool isPersonClothingTopBlackButtonChecked)
{
    m_checked[2] = isPersonClothingTopBlackButtonChecked;
    emit personClothingTopBlackButtonCheckedChanged(isPersonClothingTopBlackButtonChecked);
}

void BaseFilterModel::setIsPersonClothingTopGrayButtonChecked(bool isPersonClothingTopGrayButtonChecked)
{
    m_checked[3] = isPersonClothingTopGrayButtonChecked;
    emit personClothingTopGrayButtonCheckedChanged(isPersonClothingTopGrayButtonChecked);
}

void BaseFilterModel::setIsPersonClothingTopWhiteButtonChecked(bool isPersonClothingTopWhiteButtonChecked)
{
    m_checked[4] = isPersonClothingTopWhiteButtonChecked;
    emit personClothingTopWhiteButtonCheckedChanged(isPersonClothingTopWhiteButtonChecked);
}

// Also called by checkOptionsOf when a given filter has "Red" in personClothingTop; "Red" in
// another attribute's set does not reach it.
void BaseFilterModel::setIsPersonClothingTopRedButtonChecked(bool isPersonClothingTopRedButtonChecked)
{
    m_checked[5] = isPersonClothingTopRedButtonChecked;
    emit personClothingTopRedButtonCheckedChanged(isPersonClothingTopRedButtonChecked);
}

void BaseFilterModel::setIsPersonClothingTopOrangeButtonChecked(bool isPersonClothingTopOrangeButtonChecked)
{
    m_checked[6] = isPersonClothingTopOrangeButtonChecked;
    emit personClothingTopOrangeButtonCheckedChanged(isPersonClothingTopOrangeButtonChecked);
}

void BaseFilterModel::setIsPersonClothingTopYellowButtonChecked(bool isPersonClothingTopYellowButtonChecked)
{
    m_checked[7] = isPersonClothingTopYellowButtonChecked;
    emit personClothingTopYellowButtonCheckedChanged(isPersonClothingTopYellowButtonChecked);
}

void BaseFilterModel::setIsPersonClothingTopGreenButtonChecked(bool isPersonClothingTopGreenButtonChecked)
{
    m_checked[8] = isPersonClothingTopGreenButtonChecked;
    emit personClothingTopGreenButtonCheckedChanged(isPersonClothingTopGreenButtonChecked);
}

void BaseFilterModel::setIsPersonClothingTopBlueButtonChecked(bool isPersonClothingTopBlueButtonChecked)
{
    m_checked[9] = isPersonClothingTopBlueButtonChecked;
    emit personClothingTopBlueButtonCheckedChanged(isPersonClothingTopBlueButtonChecked);
}

void BaseFilterModel::setIsPersonClothingTopPurpleButtonChecked(bool isPersonClothingTopPurpleButtonChecked)
{
    m_checked[10] = isPersonClothingTopPurpleButtonChecked;
    emit personClothingTopPurpleButtonCheckedChanged(isPersonClothingTopPurpleButtonChecked);
}

// Goes into personClothingBottom, so a checked black bottom and a checked black top give one entry
// in each of two sets.
void BaseFilterModel::setIsPersonClothingBottomBlackButtonChecked(bool isPersonClothingBottomBlackButtonChecked)
{
    m_checked[11] = isPersonClothingBottomBlackButtonChecked;
    emit personClothingBottomBlackButtonCheckedChanged(isPersonClothingBottomBlackButtonChecked);
}

void BaseFilterModel::setIsPersonClothingBottomGrayButtonChecked(bool isPersonClothingBottomGrayButtonChecked)
{
    m_checked[12] = isPersonClothingBottomGrayButtonChecked;
    emit personClothingBottomGrayButtonCheckedChanged(isPersonClothingBottomGrayButtonChecked);
}

void BaseFilterModel::setIsPersonClothingBottomWhiteButtonChecked(bool isPersonClothingBottomWhiteButtonChecked)
{
    m_checked[13] = isPersonClothingBottomWhiteButtonChecked;
    emit personClothingBottomWhiteButtonCheckedChanged(isPersonClothingBottomWhiteButtonChecked);
}

// For option 14 the loop in checkedOptionsFilter inserts "Red" into the bottom set; the same text
// from option 5 goes to the top set.
void BaseFilterModel::setIsPersonClothingBottomRedButtonChecked(bool isPersonClothingBottomRedButtonChecked)
{
    m_checked[14] = isPersonClothingBottomRedButtonChecked;
    emit personClothingBottomRedButtonCheckedChanged(isPersonClothingBottomRedButtonChecked);
}

void BaseFilterModel::setIsPersonClothingBottomOrangeButtonChecked(bool isPersonClothingBottomOrangeButtonChecked)
{
    m_checked[15] = isPersonClothingBottomOrangeButtonChecked;
    emit personClothingBottomOrangeButtonCheckedChanged(isPersonClothingBottomOrangeButtonChecked);
}

void BaseFilterModel::setIsPersonClothingBottomYellowButtonChecked(bool isPersonClothingBottomYellowButtonChecked)
{
    m_checked[16] = isPersonClothingBottomYellowButtonChecked;
    emit personClothingBottomYellowButtonCheckedChanged(isPersonClothingBottomYellowButtonChecked);
}

void BaseFilterModel::setIsPersonClothingBottomGreenButtonChecked(bool isPersonClothingBottomGreenButtonChecked)
{
    m_checked[17] = isPersonClothingBottomGreenButtonChecked;
    emit personClothingBottomGreenButtonCheckedChanged(isPersonClothingBottomGreenButtonChecked);
}

void BaseFilterModel::setIsPersonClothingBottomBlueButtonChecked(bool isPersonClothingBottomBlueButtonChecked)
{
    m_checked[18] = isPersonClothingBottomBlueButtonChecked;
    emit personClothingBottomBlueButtonCheckedChanged(isPersonClothingBottomBlueButtonChecked);
}

void BaseFilterModel::setIsPersonClothingBottomPurpleButtonChecked(bool isPersonClothingBottomPurpleButtonChecked)
{
    m_checked[19] = isPersonClothingBottomPurpleButtonChecked;
    emit personClothingBottomPurpleButtonCheckedChanged(isPersonClothingBottomPurpleButtonChecked);
}

// Wear and no-wear are separate flags without mutual exclusion. With both checked, personBag holds
// "Wear" and "No"; with neither, nothing is inserted.
void BaseFilterModel::setIsPersonBagWearButtonChecked(bool isPersonBagWearButtonChecked)
{
    m_checked[20] = isPersonBagWearButtonChecked;
    emit personBagWearButtonCheckedChanged(isPersonBagWearButtonChecked);
}

// Adds the text "No" to personBag, the same text that options 31 and 33 add to their own sets.
void BaseFilterModel::setIsPersonBagNoWearButtonChecked(bool isPersonBagNoWearButtonChecked)
{
    m_checked[21] = isPersonBagNoWearButtonChecked;
    emit personBagNoWearButtonCheckedChanged(isPersonBagNoWearButtonChecked);
}

// Feeds faceGender only. Checking a male face leaves personGender as it is, so the two genders can
// be filtered separately.
void BaseFilterModel::setIsFaceGenderMaleButtonChecked(bool isFaceGenderMaleButtonChecked)
{
    m_checked[22] = isFaceGenderMaleButtonChecked;
    emit faceGenderMaleButtonCheckedChanged(isFaceGenderMaleButtonChecked);
}

void BaseFilterModel::setIsFaceGenderFemaleButtonChecked(bool isFaceGenderFemaleButtonChecked)
{
    m_checked[23] = isFaceGenderFemaleButtonChecked;
    emit faceGenderFemaleButtonCheckedChanged(isFaceGenderFemaleButtonChecked);
}

// Age groups can be combined: young and adult checked, options 24 and 25, put "Young" and "Adult"
// into faceAgeType.
void BaseFilterModel::setIsFaceAgeTypeYoungButtonChecked(bool isFaceAgeTypeYoungButtonChecked)
{
    m_checked[24] = isFaceAgeTypeYoungButtonChecked;
    emit faceAgeTypeYoungButtonCheckedChanged(isFaceAgeTypeYoungButtonChecked);
}

void BaseFilterModel::setIsFaceAgeTypeAdultButtonChecked(bool isFaceAgeTypeAdultButtonChecked)
{
    m_checked[25] = isFaceAgeTypeAdultButtonChecked;
    emit faceAgeTypeAdultButtonCheckedChanged(isFaceAgeTypeAdultButtonChecked);
}

void BaseFilterModel::setIsFaceAgeTypeMiddleButtonChecked(bool isFaceAgeTypeMiddleButtonChecked)
{
    m_checked[26] = isFaceAgeTypeMiddleButtonChecked;
    emit faceAgeTypeMiddleButtonCheckedChanged(isFaceAgeTypeMiddleButtonChecked);
}

void BaseFilterModel::setIsFaceAgeTypeSeniorButtonChecked(bool isFaceAgeTypeSeniorButtonChecked)
{
    m_checked[27] = isFaceAgeTypeSeniorButtonChecked;
    emit faceAgeTypeSeniorButtonCheckedChanged(isFaceAgeTypeSeniorButtonChecked);
}

// The flag is stored and signalled as for other options, but checkedOptionsFilter skips it for
// lack of a value. A reader who needs the hat choice has to ask isOptionChecked(28).
void BaseFilterModel::setIsFaceHatWearButtonChecked(bool isFaceHatWearButtonChecked)
{
    m_checked[28] = isFaceHatWearButtonChecked;
    emit faceHatWearButtonCheckedChanged(isFaceHatWearButtonChecked);
}

// Read through isOptionChecked(29). Restoring a filter with checkOptionsOf does not touch this
// flag either, so the hat choice does not survive a round trip through MetaFilter.
void BaseFilterModel::setIsFaceHatNoWearButtonChecked(bool isFaceHatNoWearButtonChecked)
{
    m_checked[29] = isFaceHatNoWearButtonChecked;
    emit faceHatNoWearButtonCheckedChanged(isFaceHatNoWearButtonChecked);
}

// Contributes "Wear" to faceOpticals; the mask's "Wear" lands in faceMask, so the equal texts do
// not mix.
void BaseFilterModel::setIsFaceOpticalsWearButtonChecked(bool isFaceOpticalsWearButtonChecked)
{
    m_checked[30] = isFaceOpticalsWearButtonChecked;
    emit faceOpticalsWearButtonCheckedChanged(isFaceOpticalsWearButtonChecked);
}

void BaseFilterModel::setIsFaceOpticalsNoWearButtonChecked(bool isFaceOpticalsNoWearButtonChecked)
{
    m_checked[31] = isFaceOpticalsNoWearButtonChecked;
    emit faceOpticalsNoWearButtonCheckedChanged(isFaceOpticalsNoWearButtonChecked);
}

// Checking the mask does not affect the glasses or hat flags; each face attribute keeps its own
// state.
void BaseFilterModel::setIsFaceMaskWearButtonChecked(bool isFaceMaskWearButtonChecked)
{
    m_checked[32] = isFaceMaskWearButtonChecked;
    emit faceMaskWearButtonCheckedChanged(isFaceMaskWearButtonChecked);
}

void BaseFilterModel::setIsFaceMaskNoWearButtonChecked(bool isFaceMaskNoWearButtonChecked)
{
    m_checked[33] = isFaceMaskNoWearButtonChecked;
    emit faceMaskNoWearButtonCheckedChanged(isFaceMaskNoWearButtonChecked);
}

// Several vehicle types may be checked at once: car and bus, options 34 and 35, give vehicleType
// the values "Car" and "Bus".
void BaseFilterModel::setIsVehicleTypeCarButtonChecked(bool isVehicleTypeCarButtonChecked)
{
    m_checked[34] = isVehicleTypeCarButtonChecked;
    emit vehicleTypeCarButtonCheckedChanged(isVehicleTypeCarButtonChecked);
}

void BaseFilterModel::setIsVehicleTypeBusButtonChecked(bool isVehicleTypeBusButtonChecked)
{
    m_checked[35] = isVehicleTypeBusButtonChecked;
    emit vehicleTypeBusButtonCheckedChanged(isVehicleTypeBusButtonChecked);
}

void BaseFilterModel::setIsVehicleTypeTruckButtonChecked(bool isVehicleTypeTruckButtonChecked)
{
    m_checked[36] = isVehicleTypeTruckButtonChecked;
    emit vehicleTypeTruckButtonCheckedChanged(isVehicleTypeTruckButtonChecked);
}

void BaseFilterModel::setIsVehicleTypeMotorcycleButtonChecked(bool isVehicleTypeMotorcycleButtonChecked)
{
    m_checked[37] = isVehicleTypeMotorcycleButtonChecked;
    emit vehicleTypeMotorcycleButtonCheckedChanged(isVehicleTypeMotorcycleButtonChecked);
}

void BaseFilterModel::setIsVehicleTypeBicycleButtonChecked(bool isVehicleTypeBicycleButtonChecked)
{
    m_checked[38] = isVehicleTypeBicycleButtonChecked;
    emit vehicleTypeBicycleButtonCheckedChanged(isVehicleTypeBicycleButtonChecked);
}

// The vehicle's black is option 39 and fills vehicleColor; it is unrelated to the clothing colours
// at 2 and 11.
void BaseFilterModel::setIsVehicleColorBlackButtonChecked(bool isVehicleColorBlackButtonChecked)
{
    m_checked[39] = isVehicleColorBlackButtonChecked;
    emit vehicleColorBlackButtonCheckedChanged(isVehicleColorBlackButtonChecked);
}

void BaseFilterModel::setIsVehicleColorGrayButtonChecked(bool isVehicleColorGrayButtonChecked)
{
    m_checked[40] = isVehicleColorGrayButtonChecked;
    emit vehicleColorGrayButtonCheckedChanged(isVehicleColorGrayButtonChecked);
}

void BaseFilterModel::setIsVehicleColorWhiteButtonChecked(bool isVehicleColorWhiteButtonChecked)
{
    m_checked[41] = isVehicleColorWhiteButtonChecked;
    emit vehicleColorWhiteButtonCheckedChanged(isVehicleColorWhiteButtonChecked);
}

// With a truck and red checked, options 36 and 42, the filter carries "Truck" in vehicleType and
// "Red" in vehicleColor.
void BaseFilterModel::setIsVehicleColorRedButtonChecked(bool isVehicleColorRedButtonChecked)
{
    m_checked[42] = isVehicleColorRedButtonChecked;
    emit vehicleColorRedButtonCheckedChanged(isVehicleColorRedButtonChecked);
}

void BaseFilterModel::setIsVehicleColorOrangeButtonChecked(bool isVehicleColorOrangeButtonChecked)
{
    m_checked[43] = isVehicleColorOrangeButtonChecked;
    emit vehicleColorOrangeButtonCheckedChanged(isVehicleColorOrangeButtonChecked);
}

void BaseFilterModel::setIsVehicleColorYellowButtonChecked(bool isVehicleColorYellowButtonChecked)
{
    m_checked[44] = isVehicleColorYellowButtonChecked;
    emit vehicleColorYellowButtonCheckedChanged(isVehicleColorYellowButtonChecked);
}

void BaseFilterModel::setIsVehicleColorGreenButtonChecked(bool isVehicleColorGreenButtonChecked)
{
    m_checked[45] = isVehicleColorGreenButtonChecked;
    emit vehicleColorGreenButtonCheckedChanged(isVehicleColorGreenButtonChecked);
}

void BaseFilterModel::setIsVehicleColorBlueButtonChecked(bool isVehicleColorBlueButtonChecked)
{
    m_checked[46] = isVehicleColorBlueButtonChecked;
    emit vehicleColorBlueButtonCheckedChanged(isVehicleColorBlueButtonChecked);
}

// The last one called when all checks are cleared, so the signal for option 47 marks the end of
// that run.
void BaseFilterModel::setIsVehicleColorPurpleButtonChecked(bool isVehicleColorPurpleButtonChecked)
{
    m_checked[47] = isVehicleColorPurpleButtonChecked;
    emit vehicleColorPurpleButtonCheckedChanged(isVehicleColorPurpleButtonChecked);
}

// The plate text is free text without an option number. The clearing methods leave it as it is and
// checkedOptionsFilter does not include it, so callers handle it separately.
void BaseFilterModel::setOcrLicensePlateText(QString ocrLicensePlateText)
{
    m_ocrLicensePlateText = ocrLicensePlateText;
    emit ocrLicensePlateTextChanged(ocrLicensePlateText);
}

// A number outside the table reads as not visible. The range test comes first and stops the
// evaluation, so the array is not indexed with a bad number.
bool BaseFilterModel::isOptionVisible(int option) const
{
    return InRange(option) && m_visible[static_cast<std::size_t>(option)];
}

// Answers for hidden buttons too, and is the way to read the hat options, which have no value in
// the filter.
bool BaseFilterModel::isOptionChecked(int option) const
{
    return InRange(option) && m_checked[static_cast<std::size_t>(option)];
}

// Goes through the button's named setter instead of writing m_visible, because otherwise the
// button's signal would not be emitted. A number out of range is ignored without a message, which
// showOptionButtonsOf relies on for values it cannot find.
void BaseFilterModel::setOptionVisible(int option, bool visible)
{
    if (InRange(option))
        (this->*kVisibleSetters[option])(visible);
}

// Counterpart of setOptionVisible for the check marks, used by both the clearing and the restoring
// loop. Checking an option does not make its button visible.
void BaseFilterModel::setOptionChecked(int option, bool checked)
{
    if (InRange(option))
        (this->*kCheckedSetters[option])(checked);
}

// Null has two meanings here: a number out of range, or one of the hat options 28 and 29. Test the
// result before building a string from it. The text is a literal and needs no freeing.
const char* BaseFilterModel::OptionValue(int option)
{
    return InRange(option) ? kOptions[option].value : nullptr;
}

// Prepares for a fresh set of results. Because showOptionButtonsOf only adds buttons, those of
// earlier results stay visible until this is called.
void BaseFilterModel::clearAllObjectOptionButtons()
{
    CLOG_DEBUG(Corvane::LogTag::None, "clearAllObjectOptionButtons() begin");
    for (int i = 0; i < OptionCount; ++i)
        setOptionVisible(i, false);
    // Hiding alone would leave the check marks set, and hidden options would still end up in
    // checkedOptionsFilter.
    clearAllObjectOptionChecked();
}

// Removes the check marks but keeps the buttons that are visible, so the user can choose again
// among the same options.
void BaseFilterModel::clearAllObjectOptionChecked()
{
    // Every option emits its signal, even one that was already unchecked, so a listener that
    // rebuilds the filter on each signal does so once per option.
    for (int i = 0; i < OptionCount; ++i)
        setOptionChecked(i, false);
}

// Builds a new filter from the check marks, one set per attribute. An attribute without a checked
// option receives nothing. With options 0, 5 and 9 checked, personGender gets "Male" and
// personClothingTop gets "Red" and "Blue".
MetaFilter BaseFilterModel::checkedOptionsFilter() const
{
    MetaFilter filter;
    // The test for a value keeps a checked hat option out; inserting its null pointer as a
    // std::string would be undefined.
    for (int i = 0; i < OptionCount; ++i)
        if (m_checked[static_cast<std::size_t>(i)] && kOptions[i].value)
            (filter.*kOptions[i].field).insert(kOptions[i].value);
    return filter;
}

// Reverse of checkedOptionsFilter. It only adds check marks, so for an exact restore call
// clearAllObjectOptionChecked first. It does not show any button.
void BaseFilterModel::checkOptionsOf(const MetaFilter& filter)
{
    // Walks the options rather than the filter's values, so a text without an option is passed
    // over. A filter with "Red" and "Pink" in personClothingTop checks option 5 and nothing else.
    for (int i = 0; i < OptionCount; ++i)
        if (kOptions[i].value && (filter.*kOptions[i].field).count(kOptions[i].value) != 0)
            setOptionChecked(i, true);
}

// Adds the buttons for one result to those already visible, so calling it for each result gathers
// the options that occur among them. Check marks stay as they are.
void BaseFilterModel::showOptionButtonsOf(const MetaAttribute& result)
{
    // Generic because the group tables are arrays of different lengths, four or two rows, and
    // therefore different types; passing them by reference keeps the length for the loop.
    auto show = [&](const auto& groups) {
        for (const ShownValues& group : groups) {
            // Reads as result.*(group.list), since the dot binds tighter: the group names the
            // member and the result supplies the list.
            const std::vector<std::string>& values = result.*group.list;
            // Stops at the shorter of list and limit. For top colours "Red", "Blue", "Black" with
            // limit 2, options 5 and 9 are shown and "Black" is left out. An unknown text gives
            // -1, which setOptionVisible ignores, and the loop goes on.
            for (std::size_t i = 0; i < values.size() && i < group.count; ++i)
                setOptionVisible(FindOption(group.field, values[i]), true);
        }
    };
    // The type decides which table is read, so lists of another class that happen to be filled are
    // ignored. The field is compared as an int, hence the casts on the enum values.
    switch (result.attributeType) {
    case static_cast<int>(AiClassType::Person):
        show(kPersonValues);
        break;
    // Only type and colours are read here; a plate text in the result has no part in the option
    // buttons.
    case static_cast<int>(AiClassType::Vehicle):
        show(kVehicleValues);
        break;
    case static_cast<int>(AiClassType::Face):
        show(kFaceValues);
        break;
    default: // licence plates and unknown types have no option buttons
        break;
    }
}
