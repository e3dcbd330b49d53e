// SPDX-License-Identifier: GPL-3.0-or-later
// The module sicarriers: its documentation, its exceptions and its parts.
#include "analysis/CarrierFit.h"
#include "analysis/MeasuredData.h"
#include "analysis/PreciseNeutrality.h"
#include "engine/Errors.h"
#include "python/Bindings.h"

#include <cstring>

namespace sc::python {

namespace {

constexpr const char* ModuleDoc = R"(Carrier statistics of silicon with one donor and one acceptor species.

The engine and the analysis of the si-carriers calculator, called directly:

- sweep(): the sweep from 10 K to 1000 K (991 temperatures) as numpy arrays,
  equal bit for bit to `carrier-sweep --format csv`;
- solve(): the neutral state solved to full double precision at any
  temperature or array of temperatures;
- fit(): the model fitted to a measured n(T) or p(T), as `carrier-sweep fit`;
- regimes(): where freeze-out ends, where the intrinsic range starts and
  where the Fermi level lies farthest from mid-gap;
- read_results() / write_results(): the calculator's results file;
- read_measured(): a measured-data file as `carrier-sweep fit` reads it.

Parameters are the donor and acceptor ionization energies ed = Ec - Ed1 and
ea = Ea1 - Ev in meV and the concentrations nd = Nd1 and na = Na1 in cm^-3,
given as numbers or as texts ("1e16"), which are read by the calculator's
parameter text rule. Energies are in eV above Ev, densities in cm^-3,
temperatures in K. Arrays that results hold are read-only; copy them to
change them. Sweeps, solves and fits release the GIL while they compute.

Errors: a parameter text that is no number, a value outside the model's
domain or a fit that cannot start raise ValueError; a value beyond the double
range OverflowError; a file that cannot be read, written or parsed
sicarriers.FileError (an OSError), its message naming the line and column.
)";

PyObject* FileErrorType = nullptr; // owned by the module for the process's life

// Sets a Python error of type with the library's message (UTF-8; any byte
// that is not is shown as an escape rather than lost).
void SetError(PyObject* type, const char* message)
{
    PyObject* text = PyUnicode_DecodeUTF8(message, static_cast<Py_ssize_t>(std::strlen(message)), "backslashreplace");
    if (text == nullptr)
        return; // the decoding error stands
    PyErr_SetObject(type, text);
    Py_DECREF(text);
}

} // namespace

void DefineErrors(py::module_& m)
{
    FileErrorType = PyErr_NewExceptionWithDoc(
        "sicarriers.FileError",
        "A file that cannot be read or written, or whose contents are malformed; the message is the calculator's "
        "and names the file (and for malformed contents the line and column or field).",
        PyExc_OSError, nullptr);
    if (FileErrorType == nullptr)
        throw py::error_already_set();
    m.add_object("FileError", py::handle(FileErrorType));

    py::register_exception_translator([](std::exception_ptr error) {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const FileError& e) {
            SetError(FileErrorType, e.what());
        } catch (const MeasuredDataError& e) {
            SetError(FileErrorType, e.what());
        } catch (const ConversionError& e) {
            SetError(PyExc_ValueError, e.what());
        } catch (const ModelDomainError& e) {
            SetError(PyExc_ValueError, e.what());
        } catch (const FitSetupError& e) {
            SetError(PyExc_ValueError, e.what());
        } catch (const FloatOverflowError& e) {
            SetError(PyExc_OverflowError, e.what());
        } catch (const FloatZeroDivideError& e) {
            SetError(PyExc_ZeroDivisionError, e.what());
        } catch (const UserVisibleError& e) {
            SetError(PyExc_RuntimeError, e.what());
        }
    });
}

} // namespace sc::python

PYBIND11_MODULE(sicarriers, m)
{
    m.doc() = sc::python::ModuleDoc;
    m.attr("__version__") = SC_VERSION;
    sc::python::DefineErrors(m);
    sc::python::DefineSweep(m);
    sc::python::DefineAnalysis(m);
}
