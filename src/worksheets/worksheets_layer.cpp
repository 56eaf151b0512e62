// The worksheets layer.
