// The calculator layer.
