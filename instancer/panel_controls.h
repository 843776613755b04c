// The controls of the instancer's settings panel: their IDs (each also its value ID), in the order
// the main panel and the two sub-panels show them.
#pragma once

namespace varnix::PanelControl {

// Main panel.
inline constexpr unsigned int RandomSeed = 0x8001;
inline constexpr unsigned int EmitterType = 0x8002;
inline constexpr unsigned int PreviewType = 0x8003;
inline constexpr unsigned int AddObject = 0x8004;
inline constexpr unsigned int RemoveObject = 0x8005;
inline constexpr unsigned int EditObject = 0x8006;
inline constexpr unsigned int ObjectToClone = 0x8007;
inline constexpr unsigned int Density = 0x8008;
inline constexpr unsigned int DensityMap = 0x8009;
inline constexpr unsigned int ApplyTransform = 0x800B;
inline constexpr unsigned int Rotation = 0x800C;
inline constexpr unsigned int RotationLine1 = 0x800D;
inline constexpr unsigned int RotationLine2 = 0x800E;
inline constexpr unsigned int RotationLine3 = 0x800F;
inline constexpr unsigned int EditRotation = 0x8010;
inline constexpr unsigned int Scaling = 0x8016;
inline constexpr unsigned int ScalingLine1 = 0x8017;
inline constexpr unsigned int ScalingLine2 = 0x8018;
inline constexpr unsigned int ScalingLine3 = 0x8019;
inline constexpr unsigned int EditScaling = 0x801A;
inline constexpr unsigned int JustCastShadows = 0x8020;
inline constexpr unsigned int AboutVarnix = 0x8021;

// Rotation sub-panel.
inline constexpr unsigned int MinimumRotation = 0x8011;
inline constexpr unsigned int MaximumRotation = 0x8012;
inline constexpr unsigned int RotationStep = 0x8013;
inline constexpr unsigned int TargetItem = 0x8014;
inline constexpr unsigned int Orientation = 0x8015;

// Scaling sub-panel.
inline constexpr unsigned int MinimumScale = 0x801B;
inline constexpr unsigned int MaximumScale = 0x801C;
inline constexpr unsigned int WeightMap = 0x801D;
inline constexpr unsigned int MinimumSize = 0x801E;
inline constexpr unsigned int MaximumSize = 0x801F;

// The setter takes values of these IDs only ("About Varnix" has none).
inline constexpr unsigned int FirstValue = 0x8001;
inline constexpr unsigned int LastValue = 0x8020;

} // namespace varnix::PanelControl
