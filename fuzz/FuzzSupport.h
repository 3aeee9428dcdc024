#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

// Small helpers shared by the fuzz targets.
namespace FuzzSupport {

// A folder of the fuzz run's own, made once and removed at exit.
QString scratchFolder();
// Writes the bytes to name inside the scratch folder and returns the path.
QString writeScratchFile(const QString& name, const uint8_t* data, std::size_t size);
// A contract list of two contracts (rb2610 on SHFE, IF2509 on CFFEX) in the
// scratch folder, for the targets whose records need a catalogue.
QString writeSmallContractList();
// The same for the plain C++ decoders.
std::string writeScratchFileStd(const std::string& name, const uint8_t* data, std::size_t size);
// Headless widgets and quiet diagnostic output, once per process.
void startGuiApplication();
void startCoreApplication();

} // namespace FuzzSupport
