#pragma once
// 32-bit floats in JSON. The writer prints a float in the shortest decimal form that reads back
// as the same 32-bit value ("13.0", "1.05"), which means handing the printer the double that
// this shortest text denotes rather than the float widened (1.0499999523162842).
namespace app {

double shortest_double(float value);

}  // namespace app
