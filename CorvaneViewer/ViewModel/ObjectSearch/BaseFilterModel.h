/*
 * Keeps two parallel sets of 48 flags, shown and ticked, plus one plate string, and gives QML a
 * named property for each of them. The named getters read a fixed slot of a flag array, while the
 * indexed calls and the bulk operations reach the same slots by number and write through the named
 * setters, so bound views hear of the change. Ticks and filters convert both ways, with an
 * option's value string as the link, whereas a single search result affects what is shown and not
 * what is ticked. Loading a filter adds ticks to those already there, so a caller that wants
 * exactly the filter's options has to untick everything first.
 */
#pragma once

#include <Records/MetaFilter.h>
#include <Responses/DeviceSearchResponses.h>

#include <QObject>
#include <QString>

#include <array>

// The option buttons of the AI attribute filters (the search pane and the
// best-shot pop-up): for every value of every filterable attribute of a
// person, a face and a vehicle, whether its button shows and whether it is
// ticked, and the licence-plate text typed in the pane.
//
// Options are numbered 0 to 47 in the order of the properties below
// (person gender, top and bottom colours, bag; face gender, age, hat,
// glasses, mask; vehicle type and colour). The hat (28, 29) has flags but
// no value: nothing shows or ticks it.
//
// Every setter emits its change signal, also when the value is unchanged:
// the QML views re-synchronise from those signals.
//
// GUI thread only.
class BaseFilterModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPersonGenderMaleButtonVisible READ isPersonGenderMaleButtonVisible WRITE setIsPersonGenderMaleButtonVisible NOTIFY personGenderMaleButtonVisibleChanged)
    Q_PROPERTY(bool isPersonGenderFemaleButtonVisible READ isPersonGenderFemaleButtonVisible WRITE setIsPersonGenderFemaleButtonVisible NOTIFY personGenderFemaleButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingTopBlackButtonVisible READ isPersonClothingTopBlackButtonVisible WRITE setIsPersonClothingTopBlackButtonVisible NOTIFY personClothingTopBlackButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingTopGrayButtonVisible READ isPersonClothingTopGrayButtonVisible WRITE setIsPersonClothingTopGrayButtonVisible NOTIFY personClothingTopGrayButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingTopWhiteButtonVisible READ isPersonClothingTopWhiteButtonVisible WRITE setIsPersonClothingTopWhiteButtonVisible NOTIFY personClothingTopWhiteButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingTopRedButtonVisible READ isPersonClothingTopRedButtonVisible WRITE setIsPersonClothingTopRedButtonVisible NOTIFY personClothingTopRedButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingTopOrangeButtonVisible READ isPersonClothingTopOrangeButtonVisible WRITE setIsPersonClothingTopOrangeButtonVisible NOTIFY personClothingTopOrangeButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingTopYellowButtonVisible READ isPersonClothingTopYellowButtonVisible WRITE setIsPersonClothingTopYellowButtonVisible NOTIFY personClothingTopYellowButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingTopGreenButtonVisible READ isPersonClothingTopGreenButtonVisible WRITE setIsPersonClothingTopGreenButtonVisible NOTIFY personClothingTopGreenButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingTopBlueButtonVisible READ isPersonClothingTopBlueButtonVisible WRITE setIsPersonClothingTopBlueButtonVisible NOTIFY personClothingTopBlueButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingTopPurpleButtonVisible READ isPersonClothingTopPurpleButtonVisible WRITE setIsPersonClothingTopPurpleButtonVisible NOTIFY personClothingTopPurpleButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingBottomBlackButtonVisible READ isPersonClothingBottomBlackButtonVisible WRITE setIsPersonClothingBottomBlackButtonVisible NOTIFY personClothingBottomBlackButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingBottomGrayButtonVisible READ isPersonClothingBottomGrayButtonVisible WRITE setIsPersonClothingBottomGrayButtonVisible NOTIFY personClothingBottomGrayButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingBottomWhiteButtonVisible READ isPersonClothingBottomWhiteButtonVisible WRITE setIsPersonClothingBottomWhiteButtonVisible NOTIFY personClothingBottomWhiteButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingBottomRedButtonVisible READ isPersonClothingBottomRedButtonVisible WRITE setIsPersonClothingBottomRedButtonVisible NOTIFY personClothingBottomRedButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingBottomOrangeButtonVisible READ isPersonClothingBottomOrangeButtonVisible WRITE setIsPersonClothingBottomOrangeButtonVisible NOTIFY personClothingBottomOrangeButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingBottomYellowButtonVisible READ isPersonClothingBottomYellowButtonVisible WRITE setIsPersonClothingBottomYellowButtonVisible NOTIFY personClothingBottomYellowButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingBottomGreenButtonVisible READ isPersonClothingBottomGreenButtonVisible WRITE setIsPersonClothingBottomGreenButtonVisible NOTIFY personClothingBottomGreenButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingBottomBlueButtonVisible READ isPersonClothingBottomBlueButtonVisible WRITE setIsPersonClothingBottomBlueButtonVisible NOTIFY personClothingBottomBlueButtonVisibleChanged)
    Q_PROPERTY(bool isPersonClothingBottomPurpleButtonVisible READ isPersonClothingBottomPurpleButtonVisible WRITE setIsPersonClothingBottomPurpleButtonVisible NOTIFY personClothingBottomPurpleButtonVisibleChanged)
    Q_PROPERTY(bool isPersonBagWearButtonVisible READ isPersonBagWearButtonVisible WRITE setIsPersonBagWearButtonVisible NOTIFY personBagWearButtonVisibleChanged)
    Q_PROPERTY(bool isPersonBagNoWearButtonVisible READ isPersonBagNoWearButtonVisible WRITE setIsPersonBagNoWearButtonVisible NOTIFY personBagNoWearButtonVisibleChanged)
    Q_PROPERTY(bool isFaceGenderMaleButtonVisible READ isFaceGenderMaleButtonVisible WRITE setIsFaceGenderMaleButtonVisible NOTIFY faceGenderMaleButtonVisibleChanged)
    Q_PROPERTY(bool isFaceGenderFemaleButtonVisible READ isFaceGenderFemaleButtonVisible WRITE setIsFaceGenderFemaleButtonVisible NOTIFY faceGenderFemaleButtonVisibleChanged)
    Q_PROPERTY(bool isFaceAgeTypeYoungButtonVisible READ isFaceAgeTypeYoungButtonVisible WRITE setIsFaceAgeTypeYoungButtonVisible NOTIFY faceAgeTypeYoungButtonVisibleChanged)
    Q_PROPERTY(bool isFaceAgeTypeAdultButtonVisible READ isFaceAgeTypeAdultButtonVisible WRITE setIsFaceAgeTypeAdultButtonVisible NOTIFY faceAgeTypeAdultButtonVisibleChanged)
    Q_PROPERTY(bool isFaceAgeTypeMiddleButtonVisible READ isFaceAgeTypeMiddleButtonVisible WRITE setIsFaceAgeTypeMiddleButtonVisible NOTIFY faceAgeTypeMiddleButtonVisibleChanged)
    Q_PROPERTY(bool isFaceAgeTypeSeniorButtonVisible READ isFaceAgeTypeSeniorButtonVisible WRITE setIsFaceAgeTypeSeniorButtonVisible NOTIFY faceAgeTypeSeniorButtonVisibleChanged)
    Q_PROPERTY(bool isFaceHatWearButtonVisible READ isFaceHatWearButtonVisible WRITE setIsFaceHatWearButtonVisible NOTIFY faceHatWearButtonVisibleChanged)
    Q_PROPERTY(bool isFaceHatNoWearButtonVisible READ isFaceHatNoWearButtonVisible WRITE setIsFaceHatNoWearButtonVisible NOTIFY faceHatNoWearButtonVisibleChanged)
    Q_PROPERTY(bool isFaceOpticalsWearButtonVisible READ isFaceOpticalsWearButtonVisible WRITE setIsFaceOpticalsWearButtonVisible NOTIFY faceOpticalsWearButtonVisibleChanged)
    Q_PROPERTY(bool isFaceOpticalsNoWearButtonVisible READ isFaceOpticalsNoWearButtonVisible WRITE setIsFaceOpticalsNoWearButtonVisible NOTIFY faceOpticalsNoWearButtonVisibleChanged)
    Q_PROPERTY(bool isFaceMaskWearButtonVisible READ isFaceMaskWearButtonVisible WRITE setIsFaceMaskWearButtonVisible NOTIFY faceMaskWearButtonVisibleChanged)
    Q_PROPERTY(bool isFaceMaskNoWearButtonVisible READ isFaceMaskNoWearButtonVisible WRITE setIsFaceMaskNoWearButtonVisible NOTIFY faceMaskNoWearButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleTypeCarButtonVisible READ isVehicleTypeCarButtonVisible WRITE setIsVehicleTypeCarButtonVisible NOTIFY vehicleTypeCarButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleTypeBusButtonVisible READ isVehicleTypeBusButtonVisible WRITE setIsVehicleTypeBusButtonVisible NOTIFY vehicleTypeBusButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleTypeTruckButtonVisible READ isVehicleTypeTruckButtonVisible WRITE setIsVehicleTypeTruckButtonVisible NOTIFY vehicleTypeTruckButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleTypeMotorcycleButtonVisible READ isVehicleTypeMotorcycleButtonVisible WRITE setIsVehicleTypeMotorcycleButtonVisible NOTIFY vehicleTypeMotorcycleButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleTypeBicycleButtonVisible READ isVehicleTypeBicycleButtonVisible WRITE setIsVehicleTypeBicycleButtonVisible NOTIFY vehicleTypeBicycleButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleColorBlackButtonVisible READ isVehicleColorBlackButtonVisible WRITE setIsVehicleColorBlackButtonVisible NOTIFY vehicleColorBlackButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleColorGrayButtonVisible READ isVehicleColorGrayButtonVisible WRITE setIsVehicleColorGrayButtonVisible NOTIFY vehicleColorGrayButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleColorWhiteButtonVisible READ isVehicleColorWhiteButtonVisible WRITE setIsVehicleColorWhiteButtonVisible NOTIFY vehicleColorWhiteButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleColorRedButtonVisible READ isVehicleColorRedButtonVisible WRITE setIsVehicleColorRedButtonVisible NOTIFY vehicleColorRedButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleColorOrangeButtonVisible READ isVehicleColorOrangeButtonVisible WRITE setIsVehicleColorOrangeButtonVisible NOTIFY vehicleColorOrangeButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleColorYellowButtonVisible READ isVehicleColorYellowButtonVisible WRITE setIsVehicleColorYellowButtonVisible NOTIFY vehicleColorYellowButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleColorGreenButtonVisible READ isVehicleColorGreenButtonVisible WRITE setIsVehicleColorGreenButtonVisible NOTIFY vehicleColorGreenButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleColorBlueButtonVisible READ isVehicleColorBlueButtonVisible WRITE setIsVehicleColorBlueButtonVisible NOTIFY vehicleColorBlueButtonVisibleChanged)
    Q_PROPERTY(bool isVehicleColorPurpleButtonVisible READ isVehicleColorPurpleButtonVisible WRITE setIsVehicleColorPurpleButtonVisible NOTIFY vehicleColorPurpleButtonVisibleChanged)
    Q_PROPERTY(bool isPersonGenderMaleButtonChecked READ isPersonGenderMaleButtonChecked WRITE setIsPersonGenderMaleButtonChecked NOTIFY personGenderMaleButtonCheckedChanged)
    Q_PROPERTY(bool isPersonGenderFemaleButtonChecked READ isPersonGenderFemaleButtonChecked WRITE setIsPersonGenderFemaleButtonChecked NOTIFY personGenderFemaleButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingTopBlackButtonChecked READ isPersonClothingTopBlackButtonChecked WRITE setIsPersonClothingTopBlackButtonChecked NOTIFY personClothingTopBlackButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingTopGrayButtonChecked READ isPersonClothingTopGrayButtonChecked WRITE setIsPersonClothingTopGrayButtonChecked NOTIFY personClothingTopGrayButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingTopWhiteButtonChecked READ isPersonClothingTopWhiteButtonChecked WRITE setIsPersonClothingTopWhiteButtonChecked NOTIFY personClothingTopWhiteButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingTopRedButtonChecked READ isPersonClothingTopRedButtonChecked WRITE setIsPersonClothingTopRedButtonChecked NOTIFY personClothingTopRedButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingTopOrangeButtonChecked READ isPersonClothingTopOrangeButtonChecked WRITE setIsPersonClothingTopOrangeButtonChecked NOTIFY personClothingTopOrangeButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingTopYellowButtonChecked READ isPersonClothingTopYellowButtonChecked WRITE setIsPersonClothingTopYellowButtonChecked NOTIFY personClothingTopYellowButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingTopGreenButtonChecked READ isPersonClothingTopGreenButtonChecked WRITE setIsPersonClothingTopGreenButtonChecked NOTIFY personClothingTopGreenButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingTopBlueButtonChecked READ isPersonClothingTopBlueButtonChecked WRITE setIsPersonClothingTopBlueButtonChecked NOTIFY personClothingTopBlueButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingTopPurpleButtonChecked READ isPersonClothingTopPurpleButtonChecked WRITE setIsPersonClothingTopPurpleButtonChecked NOTIFY personClothingTopPurpleButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingBottomBlackButtonChecked READ isPersonClothingBottomBlackButtonChecked WRITE setIsPersonClothingBottomBlackButtonChecked NOTIFY personClothingBottomBlackButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingBottomGrayButtonChecked READ isPersonClothingBottomGrayButtonChecked WRITE setIsPersonClothingBottomGrayButtonChecked NOTIFY personClothingBottomGrayButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingBottomWhiteButtonChecked READ isPersonClothingBottomWhiteButtonChecked WRITE setIsPersonClothingBottomWhiteButtonChecked NOTIFY personClothingBottomWhiteButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingBottomRedButtonChecked READ isPersonClothingBottomRedButtonChecked WRITE setIsPersonClothingBottomRedButtonChecked NOTIFY personClothingBottomRedButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingBottomOrangeButtonChecked READ isPersonClothingBottomOrangeButtonChecked WRITE setIsPersonClothingBottomOrangeButtonChecked NOTIFY personClothingBottomOrangeButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingBottomYellowButtonChecked READ isPersonClothingBottomYellowButtonChecked WRITE setIsPersonClothingBottomYellowButtonChecked NOTIFY personClothingBottomYellowButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingBottomGreenButtonChecked READ isPersonClothingBottomGreenButtonChecked WRITE setIsPersonClothingBottomGreenButtonChecked NOTIFY personClothingBottomGreenButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingBottomBlueButtonChecked READ isPersonClothingBottomBlueButtonChecked WRITE setIsPersonClothingBottomBlueButtonChecked NOTIFY personClothingBottomBlueButtonCheckedChanged)
    Q_PROPERTY(bool isPersonClothingBottomPurpleButtonChecked READ isPersonClothingBottomPurpleButtonChecked WRITE setIsPersonClothingBottomPurpleButtonChecked NOTIFY personClothingBottomPurpleButtonCheckedChanged)
    Q_PROPERTY(bool isPersonBagWearButtonChecked READ isPersonBagWearButtonChecked WRITE setIsPersonBagWearButtonChecked NOTIFY personBagWearButtonCheckedChanged)
    Q_PROPERTY(bool isPersonBagNoWearButtonChecked READ isPersonBagNoWearButtonChecked WRITE setIsPersonBagNoWearButtonChecked NOTIFY personBagNoWearButtonCheckedChanged)
    Q_PROPERTY(bool isFaceGenderMaleButtonChecked READ isFaceGenderMaleButtonChecked WRITE setIsFaceGenderMaleButtonChecked NOTIFY faceGenderMaleButtonCheckedChanged)
    Q_PROPERTY(bool isFaceGenderFemaleButtonChecked READ isFaceGenderFemaleButtonChecked WRITE setIsFaceGenderFemaleButtonChecked NOTIFY faceGenderFemaleButtonCheckedChanged)
    Q_PROPERTY(bool isFaceAgeTypeYoungButtonChecked READ isFaceAgeTypeYoungButtonChecked WRITE setIsFaceAgeTypeYoungButtonChecked NOTIFY faceAgeTypeYoungButtonCheckedChanged)
    Q_PROPERTY(bool isFaceAgeTypeAdultButtonChecked READ isFaceAgeTypeAdultButtonChecked WRITE setIsFaceAgeTypeAdultButtonChecked NOTIFY faceAgeTypeAdultButtonCheckedChanged)
    Q_PROPERTY(bool isFaceAgeTypeMiddleButtonChecked READ isFaceAgeTypeMiddleButtonChecked WRITE setIsFaceAgeTypeMiddleButtonChecked NOTIFY faceAgeTypeMiddleButtonCheckedChanged)
    Q_PROPERTY(bool isFaceAgeTypeSeniorButtonChecked READ isFaceAgeTypeSeniorButtonChecked WRITE setIsFaceAgeTypeSeniorButtonChecked NOTIFY faceAgeTypeSeniorButtonCheckedChanged)
    Q_PROPERTY(bool isFaceHatWearButtonChecked READ isFaceHatWearButtonChecked WRITE setIsFaceHatWearButtonChecked NOTIFY faceHatWearButtonCheckedChanged)
    Q_PROPERTY(bool isFaceHatNoWearButtonChecked READ isFaceHatNoWearButtonChecked WRITE setIsFaceHatNoWearButtonChecked NOTIFY faceHatNoWearButtonCheckedChanged)
    Q_PROPERTY(bool isFaceOpticalsWearButtonChecked READ isFaceOpticalsWearButtonChecked WRITE setIsFaceOpticalsWearButtonChecked NOTIFY faceOpticalsWearButtonCheckedChanged)
    Q_PROPERTY(bool isFaceOpticalsNoWearButtonChecked READ isFaceOpticalsNoWearButtonChecked WRITE setIsFaceOpticalsNoWearButtonChecked NOTIFY faceOpticalsNoWearButtonCheckedChanged)
    Q_PROPERTY(bool isFaceMaskWearButtonChecked READ isFaceMaskWearButtonChecked WRITE setIsFaceMaskWearButtonChecked NOTIFY faceMaskWearButtonCheckedChanged)
    Q_PROPERTY(bool isFaceMaskNoWearButtonChecked READ isFaceMaskNoWearButtonChecked WRITE setIsFaceMaskNoWearButtonChecked NOTIFY faceMaskNoWearButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleTypeCarButtonChecked READ isVehicleTypeCarButtonChecked WRITE setIsVehicleTypeCarButtonChecked NOTIFY vehicleTypeCarButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleTypeBusButtonChecked READ isVehicleTypeBusButtonChecked WRITE setIsVehicleTypeBusButtonChecked NOTIFY vehicleTypeBusButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleTypeTruckButtonChecked READ isVehicleTypeTruckButtonChecked WRITE setIsVehicleTypeTruckButtonChecked NOTIFY vehicleTypeTruckButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleTypeMotorcycleButtonChecked READ isVehicleTypeMotorcycleButtonChecked WRITE setIsVehicleTypeMotorcycleButtonChecked NOTIFY vehicleTypeMotorcycleButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleTypeBicycleButtonChecked READ isVehicleTypeBicycleButtonChecked WRITE setIsVehicleTypeBicycleButtonChecked NOTIFY vehicleTypeBicycleButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleColorBlackButtonChecked READ isVehicleColorBlackButtonChecked WRITE setIsVehicleColorBlackButtonChecked NOTIFY vehicleColorBlackButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleColorGrayButtonChecked READ isVehicleColorGrayButtonChecked WRITE setIsVehicleColorGrayButtonChecked NOTIFY vehicleColorGrayButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleColorWhiteButtonChecked READ isVehicleColorWhiteButtonChecked WRITE setIsVehicleColorWhiteButtonChecked NOTIFY vehicleColorWhiteButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleColorRedButtonChecked READ isVehicleColorRedButtonChecked WRITE setIsVehicleColorRedButtonChecked NOTIFY vehicleColorRedButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleColorOrangeButtonChecked READ isVehicleColorOrangeButtonChecked WRITE setIsVehicleColorOrangeButtonChecked NOTIFY vehicleColorOrangeButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleColorYellowButtonChecked READ isVehicleColorYellowButtonChecked WRITE setIsVehicleColorYellowButtonChecked NOTIFY vehicleColorYellowButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleColorGreenButtonChecked READ isVehicleColorGreenButtonChecked WRITE setIsVehicleColorGreenButtonChecked NOTIFY vehicleColorGreenButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleColorBlueButtonChecked READ isVehicleColorBlueButtonChecked WRITE setIsVehicleColorBlueButtonChecked NOTIFY vehicleColorBlueButtonCheckedChanged)
    Q_PROPERTY(bool isVehicleColorPurpleButtonChecked READ isVehicleColorPurpleButtonChecked WRITE setIsVehicleColorPurpleButtonChecked NOTIFY vehicleColorPurpleButtonCheckedChanged)
    Q_PROPERTY(QString ocrLicensePlateText READ ocrLicensePlateText WRITE setOcrLicensePlateText NOTIFY ocrLicensePlateTextChanged)

public:
    // Length of both flag arrays, so 47 is the highest option number. The count adds up by group:
    // a person has 2 genders, 9 top colours, 9 bottom colours and 2 bag states, which is 22; a
    // face has 2 genders, 4 ages and a pair each for hat, glasses and mask, which is 12; a vehicle
    // has 5 types and 9 colours, which is 14. The slot numbers in the getters are literals and do
    // not follow from this constant, so an option inserted in the middle shifts every later
    // literal as well.
    static constexpr int OptionCount = 48;

    // The explicit keyword stops a bare QObject pointer from turning silently into a model. With a
    // parent, Qt's ownership rule holds: the parent deletes the model, which then must not have a
    // second owner such as a smart pointer. With the default null parent, deletion is left to
    // whoever created the model.
    explicit BaseFilterModel(QObject* parent = nullptr);
    // Virtual through QObject, so a parent that deletes its children by QObject pointer still runs
    // this class's destructor and releases the arrays and the string.
    ~BaseFilterModel() override;

    // From here on the named getters read one slot by its literal number, and std::array's
    // operator[] does no range check. The getter, the setter, the signal and the indexed calls of
    // an option have to agree on that number. If the 0 here were changed alone, the male button
    // would display the state of some other option.
    bool isPersonGenderMaleButtonVisible() const { return m_visible[0]; }
    // The parameter carries the same name as the getter. Inside the setter's body the bare name
    // therefore means the argument, and calling the getter there would need this-> in front. The
    // same holds for the other flag setters.
    void setIsPersonGenderMaleButtonVisible(bool isPersonGenderMaleButtonVisible);
    bool isPersonGenderFemaleButtonVisible() const { return m_visible[1]; }
    void setIsPersonGenderFemaleButtonVisible(bool isPersonGenderFemaleButtonVisible);
    // The nine top colours fill slots 2 to 10 in the order black, gray, white, red, orange,
    // yellow, green, blue, purple. The bottom colours (from 11) and the vehicle colours (from 39)
    // repeat that order, so a colour's slot is the start of its group plus 0 to 8. Red has offset
    // 3, which gives 2 + 3 = 5, 11 + 3 = 14 and 39 + 3 = 42.
    bool isPersonClothingTopBlackButtonVisible() const { return m_visible[2]; }
    void setIsPersonClothingTopBlackButtonVisible(bool isPersonClothingTopBlackButtonVisible);
    bool isPersonClothingTopGrayButtonVisible() const { return m_visible[3]; }
    void setIsPersonClothingTopGrayButtonVisible(bool isPersonClothingTopGrayButtonVisible);
    bool isPersonClothingTopWhiteButtonVisible() const { return m_visible[4]; }
    void setIsPersonClothingTopWhiteButtonVisible(bool isPersonClothingTopWhiteButtonVisible);
    bool isPersonClothingTopRedButtonVisible() const { return m_visible[5]; }
    void setIsPersonClothingTopRedButtonVisible(bool isPersonClothingTopRedButtonVisible);
    bool isPersonClothingTopOrangeButtonVisible() const { return m_visible[6]; }
    void setIsPersonClothingTopOrangeButtonVisible(bool isPersonClothingTopOrangeButtonVisible);
    bool isPersonClothingTopYellowButtonVisible() const { return m_visible[7]; }
    void setIsPersonClothingTopYellowButtonVisible(bool isPersonClothingTopYellowButtonVisible);
    bool isPersonClothingTopGreenButtonVisible() const { return m_visible[8]; }
    void setIsPersonClothingTopGreenButtonVisible(bool isPersonClothingTopGreenButtonVisible);
    bool isPersonClothingTopBlueButtonVisible() const { return m_visible[9]; }
    void setIsPersonClothingTopBlueButtonVisible(bool isPersonClothingTopBlueButtonVisible);
    bool isPersonClothingTopPurpleButtonVisible() const { return m_visible[10]; }
    void setIsPersonClothingTopPurpleButtonVisible(bool isPersonClothingTopPurpleButtonVisible);
    // Bottom colours begin where the nine top colours end, at 2 + 9 = 11. A bottom slot is thus
    // the top slot of the same colour plus 9: black goes from 2 to 11 and purple from 10 to 19.
    // The two garments have separate flags, so a black top being shown says nothing about a black
    // bottom.
    bool isPersonClothingBottomBlackButtonVisible() const { return m_visible[11]; }
    void setIsPersonClothingBottomBlackButtonVisible(bool isPersonClothingBottomBlackButtonVisible);
    bool isPersonClothingBottomGrayButtonVisible() const { return m_visible[12]; }
    void setIsPersonClothingBottomGrayButtonVisible(bool isPersonClothingBottomGrayButtonVisible);
    bool isPersonClothingBottomWhiteButtonVisible() const { return m_visible[13]; }
    void setIsPersonClothingBottomWhiteButtonVisible(bool isPersonClothingBottomWhiteButtonVisible);
    bool isPersonClothingBottomRedButtonVisible() const { return m_visible[14]; }
    void setIsPersonClothingBottomRedButtonVisible(bool isPersonClothingBottomRedButtonVisible);
    bool isPersonClothingBottomOrangeButtonVisible() const { return m_visible[15]; }
    void setIsPersonClothingBottomOrangeButtonVisible(bool isPersonClothingBottomOrangeButtonVisible);
    bool isPersonClothingBottomYellowButtonVisible() const { return m_visible[16]; }
    void setIsPersonClothingBottomYellowButtonVisible(bool isPersonClothingBottomYellowButtonVisible);
    bool isPersonClothingBottomGreenButtonVisible() const { return m_visible[17]; }
    void setIsPersonClothingBottomGreenButtonVisible(bool isPersonClothingBottomGreenButtonVisible);
    bool isPersonClothingBottomBlueButtonVisible() const { return m_visible[18]; }
    void setIsPersonClothingBottomBlueButtonVisible(bool isPersonClothingBottomBlueButtonVisible);
    bool isPersonClothingBottomPurpleButtonVisible() const { return m_visible[19]; }
    void setIsPersonClothingBottomPurpleButtonVisible(bool isPersonClothingBottomPurpleButtonVisible);
    // Wearing and not wearing a bag are two options with a flag each, which allows four states:
    // neither, one, the other, or both. A single bool could not tell "without a bag" from "bag
    // does not matter".
    bool isPersonBagWearButtonVisible() const { return m_visible[20]; }
    void setIsPersonBagWearButtonVisible(bool isPersonBagWearButtonVisible);
    bool isPersonBagNoWearButtonVisible() const { return m_visible[21]; }
    void setIsPersonBagNoWearButtonVisible(bool isPersonBagNoWearButtonVisible);
    // The face block starts at slot 22, directly after the 22 person options. Its gender pair is
    // separate from the person's pair at 0 and 1, so a male person and a male face are different
    // options and have to be set one by one.
    bool isFaceGenderMaleButtonVisible() const { return m_visible[22]; }
    void setIsFaceGenderMaleButtonVisible(bool isFaceGenderMaleButtonVisible);
    bool isFaceGenderFemaleButtonVisible() const { return m_visible[23]; }
    void setIsFaceGenderFemaleButtonVisible(bool isFaceGenderFemaleButtonVisible);
    // Ages take slots 24 to 27 in the order young, adult, middle, senior. They are four
    // independent flags and not a range: young and senior can be shown while the two between them
    // are hidden.
    bool isFaceAgeTypeYoungButtonVisible() const { return m_visible[24]; }
    void setIsFaceAgeTypeYoungButtonVisible(bool isFaceAgeTypeYoungButtonVisible);
    bool isFaceAgeTypeAdultButtonVisible() const { return m_visible[25]; }
    void setIsFaceAgeTypeAdultButtonVisible(bool isFaceAgeTypeAdultButtonVisible);
    bool isFaceAgeTypeMiddleButtonVisible() const { return m_visible[26]; }
    void setIsFaceAgeTypeMiddleButtonVisible(bool isFaceAgeTypeMiddleButtonVisible);
    bool isFaceAgeTypeSeniorButtonVisible() const { return m_visible[27]; }
    void setIsFaceAgeTypeSeniorButtonVisible(bool isFaceAgeTypeSeniorButtonVisible);
    // The hat keeps its two numbers although OptionValue gives null for them, and that is why the
    // glasses start at 30. Number 28 passes a range check of 0 to 47 but has no string behind it,
    // so code that walks the options has to test the value for null before comparing it or
    // building a string from it.
    bool isFaceHatWearButtonVisible() const { return m_visible[28]; }
    void setIsFaceHatWearButtonVisible(bool isFaceHatWearButtonVisible);
    bool isFaceHatNoWearButtonVisible() const { return m_visible[29]; }
    void setIsFaceHatNoWearButtonVisible(bool isFaceHatNoWearButtonVisible);
    // "Opticals" in the names are the glasses of the class comment. In the four wear pairs the
    // even slot means worn and the odd slot means not worn: bag 20 and 21, hat 28 and 29, glasses
    // 30 and 31, mask 32 and 33.
    bool isFaceOpticalsWearButtonVisible() const { return m_visible[30]; }
    void setIsFaceOpticalsWearButtonVisible(bool isFaceOpticalsWearButtonVisible);
    bool isFaceOpticalsNoWearButtonVisible() const { return m_visible[31]; }
    void setIsFaceOpticalsNoWearButtonVisible(bool isFaceOpticalsNoWearButtonVisible);
    // The mask pair closes the face block, which spans 22 to 33. A loop meant for faces has to end
    // at 33, because 34 is already the first vehicle type.
    bool isFaceMaskWearButtonVisible() const { return m_visible[32]; }
    void setIsFaceMaskWearButtonVisible(bool isFaceMaskWearButtonVisible);
    bool isFaceMaskNoWearButtonVisible() const { return m_visible[33]; }
    void setIsFaceMaskNoWearButtonVisible(bool isFaceMaskNoWearButtonVisible);
    // Vehicle options start at 22 person options + 12 face options = 34. The five types follow in
    // the order car, bus, truck, motorcycle, bicycle, up to slot 38.
    bool isVehicleTypeCarButtonVisible() const { return m_visible[34]; }
    void setIsVehicleTypeCarButtonVisible(bool isVehicleTypeCarButtonVisible);
    bool isVehicleTypeBusButtonVisible() const { return m_visible[35]; }
    void setIsVehicleTypeBusButtonVisible(bool isVehicleTypeBusButtonVisible);
    bool isVehicleTypeTruckButtonVisible() const { return m_visible[36]; }
    void setIsVehicleTypeTruckButtonVisible(bool isVehicleTypeTruckButtonVisible);
    bool isVehicleTypeMotorcycleButtonVisible() const { return m_visible[37]; }
    void setIsVehicleTypeMotorcycleButtonVisible(bool isVehicleTypeMotorcycleButtonVisible);
    bool isVehicleTypeBicycleButtonVisible() const { return m_visible[38]; }
    void setIsVehicleTypeBicycleButtonVisible(bool isVehicleTypeBicycleButtonVisible);
    // Vehicle colours start after the five types, at 34 + 5 = 39, and end with purple at 39 + 8 =
    // 47, which is OptionCount - 1. A vehicle has one colour group where a person has two.
    bool isVehicleColorBlackButtonVisible() const { return m_visible[39]; }
    void setIsVehicleColorBlackButtonVisible(bool isVehicleColorBlackButtonVisible);
    bool isVehicleColorGrayButtonVisible() const { return m_visible[40]; }
    void setIsVehicleColorGrayButtonVisible(bool isVehicleColorGrayButtonVisible);
    bool isVehicleColorWhiteButtonVisible() const { return m_visible[41]; }
    void setIsVehicleColorWhiteButtonVisible(bool isVehicleColorWhiteButtonVisible);
    bool isVehicleColorRedButtonVisible() const { return m_visible[42]; }
    void setIsVehicleColorRedButtonVisible(bool isVehicleColorRedButtonVisible);
    bool isVehicleColorOrangeButtonVisible() const { return m_visible[43]; }
    void setIsVehicleColorOrangeButtonVisible(bool isVehicleColorOrangeButtonVisible);
    bool isVehicleColorYellowButtonVisible() const { return m_visible[44]; }
    void setIsVehicleColorYellowButtonVisible(bool isVehicleColorYellowButtonVisible);
    bool isVehicleColorGreenButtonVisible() const { return m_visible[45]; }
    void setIsVehicleColorGreenButtonVisible(bool isVehicleColorGreenButtonVisible);
    bool isVehicleColorBlueButtonVisible() const { return m_visible[46]; }
    void setIsVehicleColorBlueButtonVisible(bool isVehicleColorBlueButtonVisible);
    bool isVehicleColorPurpleButtonVisible() const { return m_visible[47]; }
    void setIsVehicleColorPurpleButtonVisible(bool isVehicleColorPurpleButtonVisible);
    // The checked getters use the same numbering on the second array. The two arrays are stored
    // independently, so an option can be ticked while its button is hidden: loading a filter sets
    // ticks, and showing a result sets visibility. Code that cares about both has to read both
    // flags.
    bool isPersonGenderMaleButtonChecked() const { return m_checked[0]; }
    // Because the setter announces unchanged values too, a handler of the change signal that
    // unconditionally writes the same property back would trigger itself again without end. Such a
    // handler has to compare before it writes.
    void setIsPersonGenderMaleButtonChecked(bool isPersonGenderMaleButtonChecked);
    bool isPersonGenderFemaleButtonChecked() const { return m_checked[1]; }
    void setIsPersonGenderFemaleButtonChecked(bool isPersonGenderFemaleButtonChecked);
    // Each colour has its own bool, so the layout lets several of one group be ticked together.
    // With black (slot 2) and red (slot 5) ticked, the filter receives two values in the top
    // colour set, black's first because options are taken in number order.
    bool isPersonClothingTopBlackButtonChecked() const { return m_checked[2]; }
    void setIsPersonClothingTopBlackButtonChecked(bool isPersonClothingTopBlackButtonChecked);
    bool isPersonClothingTopGrayButtonChecked() const { return m_checked[3]; }
    void setIsPersonClothingTopGrayButtonChecked(bool isPersonClothingTopGrayButtonChecked);
    bool isPersonClothingTopWhiteButtonChecked() const { return m_checked[4]; }
    void setIsPersonClothingTopWhiteButtonChecked(bool isPersonClothingTopWhiteButtonChecked);
    bool isPersonClothingTopRedButtonChecked() const { return m_checked[5]; }
    void setIsPersonClothingTopRedButtonChecked(bool isPersonClothingTopRedButtonChecked);
    bool isPersonClothingTopOrangeButtonChecked() const { return m_checked[6]; }
    void setIsPersonClothingTopOrangeButtonChecked(bool isPersonClothingTopOrangeButtonChecked);
    bool isPersonClothingTopYellowButtonChecked() const { return m_checked[7]; }
    void setIsPersonClothingTopYellowButtonChecked(bool isPersonClothingTopYellowButtonChecked);
    bool isPersonClothingTopGreenButtonChecked() const { return m_checked[8]; }
    void setIsPersonClothingTopGreenButtonChecked(bool isPersonClothingTopGreenButtonChecked);
    bool isPersonClothingTopBlueButtonChecked() const { return m_checked[9]; }
    void setIsPersonClothingTopBlueButtonChecked(bool isPersonClothingTopBlueButtonChecked);
    bool isPersonClothingTopPurpleButtonChecked() const { return m_checked[10]; }
    void setIsPersonClothingTopPurpleButtonChecked(bool isPersonClothingTopPurpleButtonChecked);
    // Slots 11 to 19 go into the set for bottom colours and not into the one for tops. A colour's
    // value string alone is therefore not enough to find its option; the attribute it belongs to
    // has to be known as well, as it is when a filter's sets are read back into ticks.
    bool isPersonClothingBottomBlackButtonChecked() const { return m_checked[11]; }
    void setIsPersonClothingBottomBlackButtonChecked(bool isPersonClothingBottomBlackButtonChecked);
    bool isPersonClothingBottomGrayButtonChecked() const { return m_checked[12]; }
    void setIsPersonClothingBottomGrayButtonChecked(bool isPersonClothingBottomGrayButtonChecked);
    bool isPersonClothingBottomWhiteButtonChecked() const { return m_checked[13]; }
    void setIsPersonClothingBottomWhiteButtonChecked(bool isPersonClothingBottomWhiteButtonChecked);
    bool isPersonClothingBottomRedButtonChecked() const { return m_checked[14]; }
    void setIsPersonClothingBottomRedButtonChecked(bool isPersonClothingBottomRedButtonChecked);
    bool isPersonClothingBottomOrangeButtonChecked() const { return m_checked[15]; }
    void setIsPersonClothingBottomOrangeButtonChecked(bool isPersonClothingBottomOrangeButtonChecked);
    bool isPersonClothingBottomYellowButtonChecked() const { return m_checked[16]; }
    void setIsPersonClothingBottomYellowButtonChecked(bool isPersonClothingBottomYellowButtonChecked);
    bool isPersonClothingBottomGreenButtonChecked() const { return m_checked[17]; }
    void setIsPersonClothingBottomGreenButtonChecked(bool isPersonClothingBottomGreenButtonChecked);
    bool isPersonClothingBottomBlueButtonChecked() const { return m_checked[18]; }
    void setIsPersonClothingBottomBlueButtonChecked(bool isPersonClothingBottomBlueButtonChecked);
    bool isPersonClothingBottomPurpleButtonChecked() const { return m_checked[19]; }
    void setIsPersonClothingBottomPurpleButtonChecked(bool isPersonClothingBottomPurpleButtonChecked);
    // With both bag options ticked, both values go into the bag set of the filter; with neither,
    // no bag value does. What an empty set means for the search is decided by the code that reads
    // the filter, not here.
    bool isPersonBagWearButtonChecked() const { return m_checked[20]; }
    void setIsPersonBagWearButtonChecked(bool isPersonBagWearButtonChecked);
    bool isPersonBagNoWearButtonChecked() const { return m_checked[21]; }
    void setIsPersonBagNoWearButtonChecked(bool isPersonBagNoWearButtonChecked);
    // The two clearing operations cover the options of persons, faces and vehicles together. To
    // untick just the faces, a caller has to go through numbers 22 to 33 with setOptionChecked;
    // the matching ranges are 0 to 21 for persons and 34 to 47 for vehicles.
    bool isFaceGenderMaleButtonChecked() const { return m_checked[22]; }
    void setIsFaceGenderMaleButtonChecked(bool isFaceGenderMaleButtonChecked);
    bool isFaceGenderFemaleButtonChecked() const { return m_checked[23]; }
    void setIsFaceGenderFemaleButtonChecked(bool isFaceGenderFemaleButtonChecked);
    // Ticks on slots 24 and 27 alone ask for young and senior faces. Nothing fills the gap between
    // them, so a span of ages needs a tick on every age inside it.
    bool isFaceAgeTypeYoungButtonChecked() const { return m_checked[24]; }
    void setIsFaceAgeTypeYoungButtonChecked(bool isFaceAgeTypeYoungButtonChecked);
    bool isFaceAgeTypeAdultButtonChecked() const { return m_checked[25]; }
    void setIsFaceAgeTypeAdultButtonChecked(bool isFaceAgeTypeAdultButtonChecked);
    bool isFaceAgeTypeMiddleButtonChecked() const { return m_checked[26]; }
    void setIsFaceAgeTypeMiddleButtonChecked(bool isFaceAgeTypeMiddleButtonChecked);
    bool isFaceAgeTypeSeniorButtonChecked() const { return m_checked[27]; }
    void setIsFaceAgeTypeSeniorButtonChecked(bool isFaceAgeTypeSeniorButtonChecked);
    // A tick on one of the two hat options is stored like the others but contributes nothing to a
    // filter, since there is no value string to add. A filter built from the ticks and loaded
    // again therefore does not bring a hat tick back.
    bool isFaceHatWearButtonChecked() const { return m_checked[28]; }
    void setIsFaceHatWearButtonChecked(bool isFaceHatWearButtonChecked);
    bool isFaceHatNoWearButtonChecked() const { return m_checked[29]; }
    void setIsFaceHatNoWearButtonChecked(bool isFaceHatNoWearButtonChecked);
    // Wearing and not wearing glasses are unticked separately: setting slot 31 is no statement
    // about slot 30. Code that wants them to exclude each other has to clear the opposite flag
    // itself.
    bool isFaceOpticalsWearButtonChecked() const { return m_checked[30]; }
    void setIsFaceOpticalsWearButtonChecked(bool isFaceOpticalsWearButtonChecked);
    bool isFaceOpticalsNoWearButtonChecked() const { return m_checked[31]; }
    void setIsFaceOpticalsNoWearButtonChecked(bool isFaceOpticalsNoWearButtonChecked);
    bool isFaceMaskWearButtonChecked() const { return m_checked[32]; }
    void setIsFaceMaskWearButtonChecked(bool isFaceMaskWearButtonChecked);
    bool isFaceMaskNoWearButtonChecked() const { return m_checked[33]; }
    void setIsFaceMaskNoWearButtonChecked(bool isFaceMaskNoWearButtonChecked);
    // Type and colour are separate attributes and end up in separate sets. Car (34), truck (36)
    // and red (42) ticked together give two type values and one colour value, not two
    // car-and-colour pairs.
    bool isVehicleTypeCarButtonChecked() const { return m_checked[34]; }
    void setIsVehicleTypeCarButtonChecked(bool isVehicleTypeCarButtonChecked);
    bool isVehicleTypeBusButtonChecked() const { return m_checked[35]; }
    void setIsVehicleTypeBusButtonChecked(bool isVehicleTypeBusButtonChecked);
    bool isVehicleTypeTruckButtonChecked() const { return m_checked[36]; }
    void setIsVehicleTypeTruckButtonChecked(bool isVehicleTypeTruckButtonChecked);
    bool isVehicleTypeMotorcycleButtonChecked() const { return m_checked[37]; }
    void setIsVehicleTypeMotorcycleButtonChecked(bool isVehicleTypeMotorcycleButtonChecked);
    bool isVehicleTypeBicycleButtonChecked() const { return m_checked[38]; }
    void setIsVehicleTypeBicycleButtonChecked(bool isVehicleTypeBicycleButtonChecked);
    // The vehicle's black at 39 is a different option from the black top at 2 and the black bottom
    // at 11. Ticking a colour for one kind of object leaves the other two groups as they were.
    bool isVehicleColorBlackButtonChecked() const { return m_checked[39]; }
    void setIsVehicleColorBlackButtonChecked(bool isVehicleColorBlackButtonChecked);
    bool isVehicleColorGrayButtonChecked() const { return m_checked[40]; }
    void setIsVehicleColorGrayButtonChecked(bool isVehicleColorGrayButtonChecked);
    bool isVehicleColorWhiteButtonChecked() const { return m_checked[41]; }
    void setIsVehicleColorWhiteButtonChecked(bool isVehicleColorWhiteButtonChecked);
    bool isVehicleColorRedButtonChecked() const { return m_checked[42]; }
    void setIsVehicleColorRedButtonChecked(bool isVehicleColorRedButtonChecked);
    bool isVehicleColorOrangeButtonChecked() const { return m_checked[43]; }
    void setIsVehicleColorOrangeButtonChecked(bool isVehicleColorOrangeButtonChecked);
    bool isVehicleColorYellowButtonChecked() const { return m_checked[44]; }
    void setIsVehicleColorYellowButtonChecked(bool isVehicleColorYellowButtonChecked);
    bool isVehicleColorGreenButtonChecked() const { return m_checked[45]; }
    void setIsVehicleColorGreenButtonChecked(bool isVehicleColorGreenButtonChecked);
    bool isVehicleColorBlueButtonChecked() const { return m_checked[46]; }
    void setIsVehicleColorBlueButtonChecked(bool isVehicleColorBlueButtonChecked);
    // Slot 47 is the last one. The number 48 would already lie past the end of both arrays, and
    // since operator[] does not check, indexed access has to reject it before it touches an array.
    bool isVehicleColorPurpleButtonChecked() const { return m_checked[47]; }
    void setIsVehicleColorPurpleButtonChecked(bool isVehicleColorPurpleButtonChecked);

    // Returns a copy, which is cheap because QString shares its data until one side is modified. A
    // caller's copy keeps its text when the property changes later.
    QString ocrLicensePlateText() const { return m_ocrLicensePlateText; }
    // The plate text has no option number, so the indexed calls do not reach it and the clearing
    // operations leave it alone. A full reset of the pane therefore also needs a call here with an
    // empty string. For the same reason a caller that searches by plate has to put the text into
    // the filter itself after checkedOptionsFilter has built it.
    void setOcrLicensePlateText(QString ocrLicensePlateText);

    // Indexed access to the same flags, through the named setters (so the
    // named signal is emitted). An index outside 0..47 is ignored.
    bool isOptionVisible(int option) const;
    // Together with OptionValue this lets a caller handle the options in one loop from 0 to
    // OptionCount - 1 in place of 48 getter names. A ticked option and its value string are found
    // under the same number.
    bool isOptionChecked(int option) const;
    // For option 42 the call ends in the setter for the red vehicle button, and
    // vehicleColorRedButtonVisibleChanged goes out. Writing m_visible[42] directly would skip that
    // signal, and a QML binding, which re-reads its property when the NOTIFY signal arrives, would
    // keep the old state.
    void setOptionVisible(int option, bool visible);
    // The argument order matters and the compiler does not guard it, because int and bool convert
    // into each other. Swapped arguments such as setOptionChecked(true, 5) compile and mean "tick
    // option 1", since true becomes 1 and 5 becomes true.
    void setOptionChecked(int option, bool checked);
    // The device's value string of an option; null for the hat and for an
    // index outside 0..47.
    static const char* OptionValue(int option);

    // Hides and unticks every option, announcing each flag: all 48 visible
    // flags first, then the 48 checked flags. The plate text stays.
    void clearAllObjectOptionButtons();
    // Unticks every option, announcing each.
    void clearAllObjectOptionChecked();

    // The ticked options as a filter (value strings into their attribute's
    // set, in option order; the plate text is left empty).
    Corvane::Device::MetaFilter checkedOptionsFilter() const;
    // Ticks every option whose value the filter's set of its attribute
    // holds; other options are not touched, unknown strings and the hat
    // set are ignored.
    void checkOptionsOf(const Corvane::Device::MetaFilter& filter);
    // Shows the buttons of the values one result carries: by its object
    // type the first value of gender, bag, age, glasses, mask and vehicle
    // type, the first two of the colours; values no option names, and
    // further values, show nothing. Licence plates show nothing.
    void showOptionButtonsOf(const Corvane::Device::MetaAttribute& result);

signals:
    // The bodies of these signals are generated by Qt's moc, so they must not be defined by hand.
    // Each one is named as NOTIFY by a property above and carries that property's new value, which
    // lets a slot use the argument without calling the getter.
    void personGenderMaleButtonVisibleChanged(bool isPersonGenderMaleButtonVisible);
    void personGenderFemaleButtonVisibleChanged(bool isPersonGenderFemaleButtonVisible);
    // The signal names leave out the "is" with which the property names begin:
    // isPersonClothingTopBlackButtonVisible is announced by
    // personClothingTopBlackButtonVisibleChanged. A C++ connection has to use the shorter form.
    void personClothingTopBlackButtonVisibleChanged(bool isPersonClothingTopBlackButtonVisible);
    void personClothingTopGrayButtonVisibleChanged(bool isPersonClothingTopGrayButtonVisible);
    void personClothingTopWhiteButtonVisibleChanged(bool isPersonClothingTopWhiteButtonVisible);
    void personClothingTopRedButtonVisibleChanged(bool isPersonClothingTopRedButtonVisible);
    void personClothingTopOrangeButtonVisibleChanged(bool isPersonClothingTopOrangeButtonVisible);
    void personClothingTopYellowButtonVisibleChanged(bool isPersonClothingTopYellowButtonVisible);
    void personClothingTopGreenButtonVisibleChanged(bool isPersonClothingTopGreenButtonVisible);
    void personClothingTopBlueButtonVisibleChanged(bool isPersonClothingTopBlueButtonVisible);
    void personClothingTopPurpleButtonVisibleChanged(bool isPersonClothingTopPurpleButtonVisible);
    // QML handlers can refer to a signal's arguments by their declared names, so renaming a
    // parameter here is not a purely local change. It can break a handler without any error from
    // the C++ compiler.
    void personClothingBottomBlackButtonVisibleChanged(bool isPersonClothingBottomBlackButtonVisible);
    void personClothingBottomGrayButtonVisibleChanged(bool isPersonClothingBottomGrayButtonVisible);
    void personClothingBottomWhiteButtonVisibleChanged(bool isPersonClothingBottomWhiteButtonVisible);
    void personClothingBottomRedButtonVisibleChanged(bool isPersonClothingBottomRedButtonVisible);
    void personClothingBottomOrangeButtonVisibleChanged(bool isPersonClothingBottomOrangeButtonVisible);
    void personClothingBottomYellowButtonVisibleChanged(bool isPersonClothingBottomYellowButtonVisible);
    void personClothingBottomGreenButtonVisibleChanged(bool isPersonClothingBottomGreenButtonVisible);
    void personClothingBottomBlueButtonVisibleChanged(bool isPersonClothingBottomBlueButtonVisible);
    void personClothingBottomPurpleButtonVisibleChanged(bool isPersonClothingBottomPurpleButtonVisible);
    // A connection made with function pointers is checked by the compiler. One made with the
    // SIGNAL and SLOT macros compares text at run time, so after a renaming here it would fail
    // with just a warning in the log.
    void personBagWearButtonVisibleChanged(bool isPersonBagWearButtonVisible);
    void personBagNoWearButtonVisibleChanged(bool isPersonBagNoWearButtonVisible);
    // A face result carrying male, young and a worn mask shows slots 22, 24 and 32, and so raises
    // three of the signals in this block with true. A second gender or age in the same result adds
    // nothing.
    void faceGenderMaleButtonVisibleChanged(bool isFaceGenderMaleButtonVisible);
    void faceGenderFemaleButtonVisibleChanged(bool isFaceGenderFemaleButtonVisible);
    void faceAgeTypeYoungButtonVisibleChanged(bool isFaceAgeTypeYoungButtonVisible);
    void faceAgeTypeAdultButtonVisibleChanged(bool isFaceAgeTypeAdultButtonVisible);
    void faceAgeTypeMiddleButtonVisibleChanged(bool isFaceAgeTypeMiddleButtonVisible);
    void faceAgeTypeSeniorButtonVisibleChanged(bool isFaceAgeTypeSeniorButtonVisible);
    // Although no result shows the hat, the two hat signals are still raised: hiding the options
    // goes through all 48 numbers, including 28 and 29, and announces false for them.
    void faceHatWearButtonVisibleChanged(bool isFaceHatWearButtonVisible);
    void faceHatNoWearButtonVisibleChanged(bool isFaceHatNoWearButtonVisible);
    void faceOpticalsWearButtonVisibleChanged(bool isFaceOpticalsWearButtonVisible);
    void faceOpticalsNoWearButtonVisibleChanged(bool isFaceOpticalsNoWearButtonVisible);
    void faceMaskWearButtonVisibleChanged(bool isFaceMaskWearButtonVisible);
    void faceMaskNoWearButtonVisibleChanged(bool isFaceMaskNoWearButtonVisible);
    // A single result shows at most one vehicle type, since just the first type value is taken.
    // More than one type button becomes visible when several results are shown one after another
    // without hiding the options in between.
    void vehicleTypeCarButtonVisibleChanged(bool isVehicleTypeCarButtonVisible);
    void vehicleTypeBusButtonVisibleChanged(bool isVehicleTypeBusButtonVisible);
    void vehicleTypeTruckButtonVisibleChanged(bool isVehicleTypeTruckButtonVisible);
    void vehicleTypeMotorcycleButtonVisibleChanged(bool isVehicleTypeMotorcycleButtonVisible);
    void vehicleTypeBicycleButtonVisibleChanged(bool isVehicleTypeBicycleButtonVisible);
    // Up to two colours of a result are taken. A vehicle listed as black, white and red shows
    // slots 39 and 41; the third value, red at 42, is left out.
    void vehicleColorBlackButtonVisibleChanged(bool isVehicleColorBlackButtonVisible);
    void vehicleColorGrayButtonVisibleChanged(bool isVehicleColorGrayButtonVisible);
    void vehicleColorWhiteButtonVisibleChanged(bool isVehicleColorWhiteButtonVisible);
    void vehicleColorRedButtonVisibleChanged(bool isVehicleColorRedButtonVisible);
    void vehicleColorOrangeButtonVisibleChanged(bool isVehicleColorOrangeButtonVisible);
    void vehicleColorYellowButtonVisibleChanged(bool isVehicleColorYellowButtonVisible);
    void vehicleColorGreenButtonVisibleChanged(bool isVehicleColorGreenButtonVisible);
    void vehicleColorBlueButtonVisibleChanged(bool isVehicleColorBlueButtonVisible);
    void vehicleColorPurpleButtonVisibleChanged(bool isVehicleColorPurpleButtonVisible);
    // When the buttons are cleared, the checked signals follow after the visible ones. A slot
    // connected directly runs before the emitting call returns, so it can run in the middle of the
    // clearing: a handler of a visible signal must not assume that the ticks are gone yet.
    void personGenderMaleButtonCheckedChanged(bool isPersonGenderMaleButtonChecked);
    void personGenderFemaleButtonCheckedChanged(bool isPersonGenderFemaleButtonChecked);
    // Loading a filter announces the options it ticks, with true, also those that were ticked
    // before. Options missing from the filter keep their state and raise no signal, so a view
    // cannot conclude from silence that an option is off.
    void personClothingTopBlackButtonCheckedChanged(bool isPersonClothingTopBlackButtonChecked);
    void personClothingTopGrayButtonCheckedChanged(bool isPersonClothingTopGrayButtonChecked);
    void personClothingTopWhiteButtonCheckedChanged(bool isPersonClothingTopWhiteButtonChecked);
    void personClothingTopRedButtonCheckedChanged(bool isPersonClothingTopRedButtonChecked);
    void personClothingTopOrangeButtonCheckedChanged(bool isPersonClothingTopOrangeButtonChecked);
    void personClothingTopYellowButtonCheckedChanged(bool isPersonClothingTopYellowButtonChecked);
    void personClothingTopGreenButtonCheckedChanged(bool isPersonClothingTopGreenButtonChecked);
    void personClothingTopBlueButtonCheckedChanged(bool isPersonClothingTopBlueButtonChecked);
    void personClothingTopPurpleButtonCheckedChanged(bool isPersonClothingTopPurpleButtonChecked);
    // Unticking everything raises 48 signals, and clearing the buttons raises 48 + 48 = 96. A
    // handler that starts costly work, such as a new search, for every signal would repeat it that
    // many times, so it should collect them and act once.
    void personClothingBottomBlackButtonCheckedChanged(bool isPersonClothingBottomBlackButtonChecked);
    void personClothingBottomGrayButtonCheckedChanged(bool isPersonClothingBottomGrayButtonChecked);
    void personClothingBottomWhiteButtonCheckedChanged(bool isPersonClothingBottomWhiteButtonChecked);
    void personClothingBottomRedButtonCheckedChanged(bool isPersonClothingBottomRedButtonChecked);
    void personClothingBottomOrangeButtonCheckedChanged(bool isPersonClothingBottomOrangeButtonChecked);
    void personClothingBottomYellowButtonCheckedChanged(bool isPersonClothingBottomYellowButtonChecked);
    void personClothingBottomGreenButtonCheckedChanged(bool isPersonClothingBottomGreenButtonChecked);
    void personClothingBottomBlueButtonCheckedChanged(bool isPersonClothingBottomBlueButtonChecked);
    void personClothingBottomPurpleButtonCheckedChanged(bool isPersonClothingBottomPurpleButtonChecked);
    void personBagWearButtonCheckedChanged(bool isPersonBagWearButtonChecked);
    void personBagNoWearButtonCheckedChanged(bool isPersonBagNoWearButtonChecked);
    // Since unchanged values are announced as well, receiving one of these signals does not prove
    // that a tick was changed. A receiver interested in the transition has to remember the
    // previous value and compare.
    void faceGenderMaleButtonCheckedChanged(bool isFaceGenderMaleButtonChecked);
    void faceGenderFemaleButtonCheckedChanged(bool isFaceGenderFemaleButtonChecked);
    void faceAgeTypeYoungButtonCheckedChanged(bool isFaceAgeTypeYoungButtonChecked);
    void faceAgeTypeAdultButtonCheckedChanged(bool isFaceAgeTypeAdultButtonChecked);
    void faceAgeTypeMiddleButtonCheckedChanged(bool isFaceAgeTypeMiddleButtonChecked);
    void faceAgeTypeSeniorButtonCheckedChanged(bool isFaceAgeTypeSeniorButtonChecked);
    void faceHatWearButtonCheckedChanged(bool isFaceHatWearButtonChecked);
    void faceHatNoWearButtonCheckedChanged(bool isFaceHatNoWearButtonChecked);
    void faceOpticalsWearButtonCheckedChanged(bool isFaceOpticalsWearButtonChecked);
    void faceOpticalsNoWearButtonCheckedChanged(bool isFaceOpticalsNoWearButtonChecked);
    void faceMaskWearButtonCheckedChanged(bool isFaceMaskWearButtonChecked);
    void faceMaskNoWearButtonCheckedChanged(bool isFaceMaskNoWearButtonChecked);
    // A click on a button and a tick set by loading a filter arrive through the same signal, and
    // its argument is just the new state. A receiver that must tell the user's action from a
    // programmatic one needs information from elsewhere.
    void vehicleTypeCarButtonCheckedChanged(bool isVehicleTypeCarButtonChecked);
    void vehicleTypeBusButtonCheckedChanged(bool isVehicleTypeBusButtonChecked);
    void vehicleTypeTruckButtonCheckedChanged(bool isVehicleTypeTruckButtonChecked);
    void vehicleTypeMotorcycleButtonCheckedChanged(bool isVehicleTypeMotorcycleButtonChecked);
    void vehicleTypeBicycleButtonCheckedChanged(bool isVehicleTypeBicycleButtonChecked);
    void vehicleColorBlackButtonCheckedChanged(bool isVehicleColorBlackButtonChecked);
    void vehicleColorGrayButtonCheckedChanged(bool isVehicleColorGrayButtonChecked);
    void vehicleColorWhiteButtonCheckedChanged(bool isVehicleColorWhiteButtonChecked);
    void vehicleColorRedButtonCheckedChanged(bool isVehicleColorRedButtonChecked);
    void vehicleColorOrangeButtonCheckedChanged(bool isVehicleColorOrangeButtonChecked);
    void vehicleColorYellowButtonCheckedChanged(bool isVehicleColorYellowButtonChecked);
    void vehicleColorGreenButtonCheckedChanged(bool isVehicleColorGreenButtonChecked);
    void vehicleColorBlueButtonCheckedChanged(bool isVehicleColorBlueButtonChecked);
    void vehicleColorPurpleButtonCheckedChanged(bool isVehicleColorPurpleButtonChecked);
    // The one signal here with text in place of a flag. Operations on the options leave the plate
    // text alone, so a view showing the text cannot rely on them for an update and depends on this
    // signal.
    void ocrLicensePlateTextChanged(QString ocrLicensePlateText);

private:
    // The empty braces set all 48 flags to false before the constructor's body runs; without them
    // the bools would start with indeterminate values. No lock guards the arrays, which is why a
    // worker thread has to pass its changes to the GUI thread, for instance through a queued call.
    std::array<bool, OptionCount> m_visible{};
    // Has the same length and numbering as m_visible, so one option number serves both. Filters
    // are built from this array, and the visibility flags are not part of them.
    std::array<bool, OptionCount> m_checked{};
    // Starts as a null QString, which also counts as empty. Test it with isEmpty: after an empty
    // text such as "" has been set, isNull can be false although there is still nothing to search
    // for.
    QString m_ocrLicensePlateText;
};
