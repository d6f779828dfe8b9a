# Twelve plates 10 wide, each with its width dimension, the widths equal
# sizes. Typed as 12 on the first, every width follows; the prompt names the
# first ten that gave way and counts the rest.
from e2e_check import *

saved, opened = drawings()
for handle in range(0x50, 0x5C):
    expect_dimension(saved, f"{handle:X}", 12)
done()
