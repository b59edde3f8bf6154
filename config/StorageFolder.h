// The storage folder: where the user's saved data lives on a device, in the handheld's own memory
// or on the storage card as setting current_storage chooses. The program saves and lists its
// routes ("<name>R.vkp") there, and keeps the points and the settings file there; a tool that
// saves for the program finds the folder here, as the program does.
#pragma once

#include "config/DeviceModel.h"
#include "platform/base/CString.h"

#include <string>

class CNaviConfig;

// The model of the device root in use (DeviceRoot), as the program tells it as it starts: from
// the maker's and model's name the device reports (oem= of device.ini), the maker's own handheld
// told apart by the system version it reports (ceversion=). Its type chooses the memory's folder,
// the recent destinations' file, the GPS port's default and the dial-up entries; its key layout
// the buttons the settings pages show.
DeviceModel DeviceModelOfRoot();

// The storage folder in use, a device path without a closing backslash ("Storage Card\VelkoData"
// on the sample device).
CString CurrentStorageFolder(const CNaviConfig& config);

// Reads the settings of the device root in use (DeviceRoot) into config as the program reads them
// as it starts, changing no file: the device type from the model the device reports
// (DeviceModelOfRoot), the map data folder (the card that holds it holds
// the card's folder) and the settings file of either storage. False, with the reason, when the
// root has no map data folder.
bool LoadDeviceSettings(CNaviConfig& config, std::string& error);

// Makes the storage folder in use, and the folders above it, where missing (as the program does
// before it saves a route). False when it is not a folder afterwards.
bool MakeStorageFolder(const CNaviConfig& config);
