// The window layer's contract, kept by the Qt backend.

#include "../WindowLayerContract.h"
#include "QtDriver.h"

namespace zorvik::ui::testing {

INSTANTIATE_TEST_SUITE_P(Qt, WindowLayerContract,
                         ::testing::Values(ContractBackend{
                             "Qt", [] { return std::make_unique<QtDriver>(); }}),
                         ContractBackendName);

}  // namespace zorvik::ui::testing
