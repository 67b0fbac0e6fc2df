#pragma once

class QPrinter;

// The page orientation of a print job. It is set on the job's own printer object only: the
// settings of the system's printers are never changed, so nothing needs putting back.
namespace printing {

enum class Orientation { Portrait = 1, Landscape = 2 };

bool setJobOrientation(QPrinter& printer, Orientation orientation);
Orientation jobOrientation(const QPrinter& printer);

}  // namespace printing
