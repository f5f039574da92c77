// The attribute filter base: its published flags (names, order, signals),
// the clear operations, which result values show buttons, and the mapping
// between ticked buttons and the filter record.

#include "BaseFilterModel.h"

#include <Records/MetaFilter.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

using Corvane::Device::AiClassType;
using Corvane::Device::MetaAttribute;
using Corvane::Device::MetaFilter;

// Records every notify signal of the model, in emission order, as
// "<property>=<value>".
class BaseFilterSignalLog : public QObject
{
    Q_OBJECT

public:
    // Connects the one slot hit() to the notify signal of each property through the meta-object,
    // so a new property is logged without a change here.
    explicit BaseFilterSignalLog(BaseFilterModel* model)
        : m_model(model)
    {
        const QMetaObject* meta = model->metaObject();
        // Looked up by its text signature: renaming hit() or giving it a parameter still compiles,
        // but then nothing is connected.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("hit()"));
        // Starting at propertyOffset() leaves out what QObject itself declares, such as
        // objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            connect(model, meta->property(i).notifySignal(), this, slot);
    }
    // Public so that a test can clear it between two steps.
    QStringList entries;

public slots:
    // Takes no argument, so it fits bool and QString signals alike. It finds the property by the
    // index of the signal being delivered and reads the value back from the model. The entry thus
    // shows what was stored at the time of the signal, which is the new value only if the setter
    // stores before it emits.
    void hit()
    {
        const QMetaObject* meta = m_model->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // senderSignalIndex() is valid only inside a slot called by a signal; a direct call of
            // hit() would match no property.
            if (property.notifySignalIndex() == senderSignalIndex())
                entries << QString::fromLatin1(property.name()) + "=" + property.read(m_model).toString();
        }
    }

private:
    // Not owned; the model has to outlive the log, so the tests declare it first.
    BaseFilterModel* m_model;
};

namespace {

// The option stems in published order.
const char* const kStems[] = {
    "PersonGenderMale",
    "PersonGenderFemale",
    "PersonClothingTopBlack",
    "PersonClothingTopGray",
    "PersonClothingTopWhite",
    "PersonClothingTopRed",
    "PersonClothingTopOrange",
    "PersonClothingTopYellow",
    "PersonClothingTopGreen",
    "PersonClothingTopBlue",
    "PersonClothingTopPurple",
    "PersonClothingBottomBlack",
    "PersonClothingBottomGray",
    "PersonClothingBottomWhite",
    "PersonClothingBottomRed",
    "PersonClothingBottomOrange",
    "PersonClothingBottomYellow",
    "PersonClothingBottomGreen",
    "PersonClothingBottomBlue",
    "PersonClothingBottomPurple",
    "PersonBagWear",
    "PersonBagNoWear",
    "FaceGenderMale",
    "FaceGenderFemale",
    "FaceAgeTypeYoung",
    "FaceAgeTypeAdult",
    "FaceAgeTypeMiddle",
    "FaceAgeTypeSenior",
    "FaceHatWear",
    "FaceHatNoWear",
    "FaceOpticalsWear",
    "FaceOpticalsNoWear",
    "FaceMaskWear",
    "FaceMaskNoWear",
    "VehicleTypeCar",
    "VehicleTypeBus",
    "VehicleTypeTruck",
    "VehicleTypeMotorcycle",
    "VehicleTypeBicycle",
    "VehicleColorBlack",
    "VehicleColorGray",
    "VehicleColorWhite",
    "VehicleColorRed",
    "VehicleColorOrange",
    "VehicleColorYellow",
    "VehicleColorGreen",
    "VehicleColorBlue",
    "VehicleColorPurple",
};

// Turns a stem into the start of its signal name: "PersonGenderMale" becomes "personGenderMale".
// The stem must not be empty, as its first character is written.
QString Lower(const char* stem)
{
    QString s = QString::fromLatin1(stem);
    s[0] = s[0].toLower();
    return s;
}

// Names the visible options by stem, which makes a failed comparison readable. Option index and
// kStems index must agree, so a new option has to enter both at the same place.
std::set<std::string> Visible(const BaseFilterModel& model)
{
    std::set<std::string> out;
    for (int i = 0; i < BaseFilterModel::OptionCount; ++i)
        if (model.isOptionVisible(i))
            out.insert(kStems[i]);
    return out;
}

// The same as Visible() for the ticked flags; the two sets are independent of each other.
std::set<std::string> Checked(const BaseFilterModel& model)
{
    std::set<std::string> out;
    for (int i = 0; i < BaseFilterModel::OptionCount; ++i)
        if (model.isOptionChecked(i))
            out.insert(kStems[i]);
    return out;
}

// Fixes the published interface: 48 visible flags, then 48 checked flags, then the plate text, 97
// in all. Inserting, renaming or moving a property fails here.
TEST(BaseFilterModelTest, PublishesNinetySevenPropertiesInOrderWithTheirOwnSignals)
{
    BaseFilterModel model;
    const QMetaObject* meta = model.metaObject();
    ASSERT_EQ(meta->propertyCount() - meta->propertyOffset(), 97);
    // The offsets leave out inherited members, so one added slot or Q_INVOKABLE already breaks the
    // count.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 97) << "signals only: no slots or invokables";
    ASSERT_EQ(std::size(kStems), 48u);
    for (int i = 0; i < 97; ++i) {
        const QMetaProperty property = meta->property(meta->propertyOffset() + i);
        QString name, signal, type = "bool";
        // For i = 2 the names are isPersonClothingTopBlackButtonVisible and
        // personClothingTopBlackButtonVisibleChanged; for i = 50 the same stem, 50 - 48 = 2, gives
        // the Checked pair.
        if (i < 48) {
            name = QString("is%1ButtonVisible").arg(kStems[i]);
            signal = Lower(kStems[i]) + "ButtonVisibleChanged";
        } else if (i < 96) {
            name = QString("is%1ButtonChecked").arg(kStems[i - 48]);
            signal = Lower(kStems[i - 48]) + "ButtonCheckedChanged";
        } else {
            name = "ocrLicensePlateText";
            signal = "ocrLicensePlateTextChanged";
            type = "QString";
        }
        EXPECT_EQ(QString(property.name()), name) << i;
        EXPECT_EQ(QString(property.typeName()), type) << i;
        EXPECT_TRUE(property.isReadable() && property.isWritable()) << i;
        const QMetaMethod notify = property.notifySignal();
        // The signal of property i must also be the i-th method the class declares, so the signals
        // have to be declared in the order of the properties.
        EXPECT_EQ(notify.methodIndex(), meta->methodOffset() + i) << "signals in property order";
        EXPECT_EQ(QString(notify.name()), signal) << i;
        // Stops the test here, because first() on an empty list below would be invalid.
        ASSERT_EQ(notify.parameterNames().size(), 1) << i;
        // A QML handler sees the argument under this name, so the name is part of the interface as
        // well.
        EXPECT_EQ(QString(notify.parameterNames().first()), name) << i;
        EXPECT_EQ(QString(notify.parameterTypes().first()), type) << i;
    }
}

// Writes each property twice through the meta-object and expects two signals. The setters
// therefore must not return early when the value is unchanged.
TEST(BaseFilterModelTest, EverySetterStoresItsOwnFlagAndAnnouncesEvenAnUnchangedValue)
{
    BaseFilterModel model;
    const QMetaObject* meta = model.metaObject();
    for (int i = 0; i < 97; ++i) {
        const QMetaProperty property = meta->property(meta->propertyOffset() + i);
        const QVariant value = i < 96 ? QVariant(true) : QVariant(QString("AB1*"));
        // A new log for each property; the old one disconnects when it goes out of scope, so the
        // entries hold only the two writes of this round.
        BaseFilterSignalLog log(&model);
        ASSERT_TRUE(property.write(&model, value));
        ASSERT_TRUE(property.write(&model, value));
        EXPECT_EQ(log.entries, QStringList({QString(property.name()) + "=" + value.toString(),
                                            QString(property.name()) + "=" + value.toString()}));
        // No other flag moved.
        for (int j = 0; j < 96; ++j)
            EXPECT_EQ(meta->property(meta->propertyOffset() + j).read(&model).toBool(), j <= i) << i << " " << j;
    }
    EXPECT_EQ(model.ocrLicensePlateText(), "AB1*");
    EXPECT_TRUE(model.isOptionVisible(0) && model.isOptionChecked(47));
    // All 96 flags are true by now, so a false for index 48 or -1 can only come from the range
    // check and not from an unset flag.
    EXPECT_FALSE(model.isOptionVisible(48));
    EXPECT_FALSE(model.isOptionChecked(-1));
}

// Covers both clear operations: one resets visible and checked flags, the other only the checked
// ones. Neither is meant to touch the plate text.
TEST(BaseFilterModelTest, ClearingButtonsAnnouncesAllVisibleFlagsThenAllCheckedAndKeepsThePlate)
{
    BaseFilterModel model;
    model.setIsPersonBagWearButtonVisible(true);
    model.setIsVehicleColorRedButtonChecked(true);
    model.setOcrLicensePlateText("AB");
    BaseFilterSignalLog log(&model);
    model.clearAllObjectOptionButtons();
    // Only two flags were set, yet all 96 are announced: clearing sends a signal for flags that
    // were already false too.
    ASSERT_EQ(log.entries.size(), 96);
    for (int i = 0; i < 48; ++i) {
        // The order is by group, not by option: entries 0 to 47 are the visible flags and 48 to 95
        // the checked ones.
        EXPECT_EQ(log.entries[i], QString("is%1ButtonVisible=false").arg(kStems[i]));
        EXPECT_EQ(log.entries[48 + i], QString("is%1ButtonChecked=false").arg(kStems[i]));
    }
    EXPECT_TRUE(Visible(model).empty());
    EXPECT_TRUE(Checked(model).empty());
    EXPECT_EQ(model.ocrLicensePlateText(), "AB");

    model.setIsFaceMaskWearButtonVisible(true);
    model.setIsFaceMaskWearButtonChecked(true);
    // The two setters above have logged entries of their own, which would spoil the count of 48.
    log.entries.clear();
    model.clearAllObjectOptionChecked();
    ASSERT_EQ(log.entries.size(), 48);
    EXPECT_EQ(log.entries.first(), "isPersonGenderMaleButtonChecked=false");
    EXPECT_EQ(Visible(model), std::set<std::string>{"FaceMaskWear"});
    EXPECT_TRUE(Checked(model).empty());
}

// One search result with the stems whose buttons it must show; name only labels a failure.
struct VisibilityCase
{
    const char* name;
    MetaAttribute result;
    std::set<std::string> visible;
};

// A result with nothing but its type set; each case fills in the attributes it needs.
MetaAttribute Result(AiClassType type)
{
    MetaAttribute result;
    result.attributeType = static_cast<int>(type);
    return result;
}

// Attributes hold lists of values, and the cases fix how many of them count: the first one for
// gender, age, type and bag, the first two for colours.
std::vector<VisibilityCase> VisibilityCases()
{
    std::vector<VisibilityCase> cases;
    MetaAttribute person = Result(AiClassType::Person);
    // Female comes first, so Male gets no button although it is a known value.
    person.personGender = {"Female", "Male"};
    // Black is the third colour and is left out.
    person.personClothingTopColor = {"Red", "Blue", "Black"};
    person.personClothingBottomColor = {"Gray"};
    person.personBag = {"No", "Wear"};
    cases.push_back({"person: first gender, two colours, first bag", person,
                     {"PersonGenderFemale", "PersonClothingTopRed", "PersonClothingTopBlue",
                      "PersonClothingBottomGray", "PersonBagNoWear"}});
    MetaAttribute unknown = Result(AiClassType::Person);
    // The comparison is case-sensitive: "male" matches no option.
    unknown.personGender = {"male"};
    // Pink has no button, but it does not end the search: White in second place still shows.
    unknown.personClothingTopColor = {"Pink", "White"};
    cases.push_back({"unknown values show nothing, the second colour still counts", unknown,
                     {"PersonClothingTopWhite"}});
    MetaAttribute vehicle = Result(AiClassType::Vehicle);
    vehicle.vehicleType = {"Truck", "Bus"};
    vehicle.vehicleColor = {"Red", "Blue", "Black"};
    vehicle.personGender = {"Male"}; // not a vehicle attribute
    cases.push_back({"vehicle: first type, two colours", vehicle,
                     {"VehicleTypeTruck", "VehicleColorRed", "VehicleColorBlue"}});
    MetaAttribute face = Result(AiClassType::Face);
    face.faceGender = {"Male"};
    face.faceAge = {"Senior", "Young"};
    // The hat value is known and set, yet the expected set below has no hat button.
    face.faceHat = {"Wear"};
    face.faceGlasses = {"Wear"};
    face.faceMask = {"No"};
    cases.push_back({"face: no hat button", face,
                     {"FaceGenderMale", "FaceAgeTypeSenior", "FaceOpticalsWear", "FaceMaskNoWear"}});
    MetaAttribute plate = Result(AiClassType::Ocr);
    plate.personGender = {"Male"};
    plate.vehicleColor = {"Red"};
    cases.push_back({"licence plate shows nothing", plate, {}});
    // Carries all the attributes of the first case, so only the type can be what keeps the buttons
    // hidden.
    MetaAttribute other = person;
    other.attributeType = 9;
    cases.push_back({"an unknown type shows nothing", other, {}});
    return cases;
}

TEST(BaseFilterModelTest, OneResultShowsTheButtonsOfItsLeadingValues)
{
    for (const VisibilityCase& c : VisibilityCases()) {
        // A new model for each case, since the flags of an earlier result would otherwise remain.
        BaseFilterModel model;
        model.showOptionButtonsOf(c.result);
        EXPECT_EQ(Visible(model), c.visible) << c.name;
        // Showing a button must not tick it.
        EXPECT_TRUE(Checked(model).empty()) << c.name;
    }
}

// Each case runs both ways: the ticked flags give the filter, and that filter, applied to a new
// model, gives the same flags. A value spelt differently in the two directions fails one of the
// checks.
TEST(BaseFilterModelTest, TickedButtonsBecomeTheFilterAndBack)
{
    struct Case
    {
        std::set<std::string> ticked;
        MetaFilter filter;
    };
    MetaFilter bagNo;
    bagNo.personBag = {"No"};
    // Uses several groups at once, with two values in some of them, so that a value put in the
    // wrong group of the record shows up.
    MetaFilter mixed;
    mixed.personGender = {"Female"};
    mixed.personClothingTop = {"Black", "Purple"};
    mixed.personClothingBottom = {"Red"};
    mixed.faceAgeType = {"Middle"};
    mixed.faceOpticals = {"Wear"};
    mixed.faceMask = {"No"};
    mixed.vehicleType = {"Car", "Bicycle"};
    mixed.vehicleColor = {"Green"};
    const Case cases[] = {
        {{}, MetaFilter{}},
        {{"PersonBagNoWear"}, bagNo},
        {{"PersonGenderFemale", "PersonClothingTopBlack", "PersonClothingTopPurple", "PersonClothingBottomRed",
          "FaceAgeTypeMiddle", "FaceOpticalsWear", "FaceMaskNoWear", "VehicleTypeCar", "VehicleTypeBicycle",
          "VehicleColorGreen"},
         mixed},
    };
    for (const Case& c : cases) {
        BaseFilterModel model;
        for (int i = 0; i < BaseFilterModel::OptionCount; ++i)
            model.setOptionChecked(i, c.ticked.count(kStems[i]) != 0);
        // The plate text is set on purpose: the filter must still equal one without it, because
        // checkedOptionsFilter() covers the buttons alone.
        model.setOcrLicensePlateText("AB");
        EXPECT_TRUE(model.checkedOptionsFilter() == c.filter) << c.ticked.size();
        EXPECT_TRUE(model.checkedOptionsFilter().ocrLicensePlateText.empty());

        BaseFilterModel back;
        back.checkOptionsOf(c.filter);
        EXPECT_EQ(Checked(back), c.ticked);
    }

    // The hat flags never reach a filter.
    BaseFilterModel hat;
    hat.setIsFaceHatWearButtonChecked(true);
    hat.setIsFaceHatNoWearButtonChecked(true);
    // Both hat flags are ticked and the filter still counts as empty, so ticking only a hat button
    // filters nothing.
    EXPECT_TRUE(hat.checkedOptionsFilter().isEmpty());
}

// checkOptionsOf() only adds ticks. What was ticked before stays, so a caller that wants exactly
// the filter's options has to clear first.
TEST(BaseFilterModelTest, FilterToFlagsTicksOnlyKnownValuesAndLeavesTheRest)
{
    BaseFilterModel model;
    model.setIsPersonGenderMaleButtonChecked(true);
    MetaFilter filter;
    // Teal has no option and must be passed over without a signal.
    filter.vehicleColor = {"Green", "Teal"};
    filter.faceHat = {"Wear", "No"};
    BaseFilterSignalLog log(&model);
    model.checkOptionsOf(filter);
    // One signal in all: options that the filter does not name are not written, not even with
    // false.
    EXPECT_EQ(log.entries, QStringList{"isVehicleColorGreenButtonChecked=true"});
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Checked(model), (std::set<std::string>{"PersonGenderMale", "VehicleColorGreen"}));
}

// The indexes are those of kStems: 21 is PersonBagNoWear, 28 and 29 are the two hat options, 47 is
// the last colour. The hat options and an index past the end both give a null pointer, so a caller
// must check before using the text.
TEST(BaseFilterModelTest, OptionValuesAreTheDeviceStrings)
{
    EXPECT_STREQ(BaseFilterModel::OptionValue(0), "Male");
    EXPECT_STREQ(BaseFilterModel::OptionValue(21), "No");
    EXPECT_EQ(BaseFilterModel::OptionValue(28), nullptr);
    EXPECT_EQ(BaseFilterModel::OptionValue(29), nullptr);
    EXPECT_STREQ(BaseFilterModel::OptionValue(34), "Car");
    EXPECT_STREQ(BaseFilterModel::OptionValue(47), "Purple");
    EXPECT_EQ(BaseFilterModel::OptionValue(48), nullptr);
}

} // namespace

#include "BaseFilterModelTest.moc"
