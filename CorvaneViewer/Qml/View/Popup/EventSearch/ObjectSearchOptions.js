.pragma library

// The option buttons of the AI attribute filters, in the models' option
// order: per object type (0 person, 1 vehicle, 2 face) its rows, each with
// its title keys and its options. An option names its property stem (the
// model's "is<stem>ButtonVisible" and "is<stem>ButtonChecked"), its button
// text (a language key) and its picture: a colour swatch or a short mark.
// The face hat has flags but no button, so it is not listed.

var colourNames = ["Black", "Gray", "White", "Red", "Orange", "Yellow", "Green", "Blue", "Purple"]
var colourValues = ["#111111", "#8c8c8c", "#f2f2f2", "#d0312d", "#f28c28", "#f2d422", "#3a9d23", "#2d6fd0", "#8e44ad"]

function option(stem, text, mark) { return { stem: stem, text: text, swatch: "transparent", mark: mark } }

function colours(prefix) {
    var list = []
    for (var i = 0; i < colourNames.length; ++i)
        list.push({ stem: prefix + colourNames[i], text: colourNames[i], swatch: colourValues[i], mark: "" })
    return list
}

var rows = {
    0: [
        { title: ["Gender"], options: [option("PersonGenderMale", "Male", "\u2642"), option("PersonGenderFemale", "Female", "\u2640")] },
        { title: ["Clothing", "Top"], options: colours("PersonClothingTop") },
        { title: ["Clothing", "Bottom"], options: colours("PersonClothingBottom") },
        { title: ["Bag"], options: [option("PersonBagWear", "Bag", "Bag"), option("PersonBagNoWear", "No bag", "No")] }
    ],
    2: [
        { title: ["Gender"], options: [option("FaceGenderMale", "Male", "\u2642"), option("FaceGenderFemale", "Female", "\u2640")] },
        { title: ["Age"], options: [option("FaceAgeTypeYoung", "Young", "Y"), option("FaceAgeTypeAdult", "Adult", "A"),
                                    option("FaceAgeTypeMiddle", "Middle", "M"), option("FaceAgeTypeSenior", "Senior", "S")] },
        { title: ["Glasses"], options: [option("FaceOpticalsWear", "Glasses", "Gl"), option("FaceOpticalsNoWear", "No glasses", "No")] },
        { title: ["Mask"], options: [option("FaceMaskWear", "Mask", "Ma"), option("FaceMaskNoWear", "No mask", "No")] }
    ],
    1: [
        { title: ["Type"], options: [option("VehicleTypeCar", "Car (Sedan/SUV/Van)", "Car"), option("VehicleTypeBus", "Bus", "Bus"),
                                     option("VehicleTypeTruck", "Truck", "Trk"), option("VehicleTypeMotorcycle", "Motorcycle", "Mc"),
                                     option("VehicleTypeBicycle", "Bicycle", "Bi")] },
        { title: ["Color"], options: colours("VehicleColor") }
    ]
}

// Every option of one object type, row after row.
function optionsOf(type) {
    var list = []
    var typeRows = rows[type] || []
    for (var r = 0; r < typeRows.length; ++r)
        list = list.concat(typeRows[r].options)
    return list
}

function visibleProperty(stem) { return "is" + stem + "ButtonVisible" }
function checkedProperty(stem) { return "is" + stem + "ButtonChecked" }
function lowerFirst(stem) { return stem.charAt(0).toLowerCase() + stem.slice(1) }
function visibleSignal(stem) { return lowerFirst(stem) + "ButtonVisibleChanged" }
function checkedSignal(stem) { return lowerFirst(stem) + "ButtonCheckedChanged" }
