// The dark theme for just the components the pages use, so the bundle carries no theme data for
// the rest of the component library.
import {
  alertDark,
  buttonDark,
  cardDark,
  commonDark,
  createTheme,
  dataTableDark,
  descriptionsDark,
  emptyDark,
  formDark,
  inputDark,
  inputNumberDark,
  layoutDark,
  menuDark,
  messageDark,
  radioDark,
  selectDark,
  spaceDark,
  spinDark,
  switchDark,
  tagDark,
  typographyDark,
  type GlobalThemeOverrides,
} from "naive-ui";

export const theme = {
  ...createTheme([
    alertDark,
    buttonDark,
    cardDark,
    dataTableDark,
    descriptionsDark,
    emptyDark,
    formDark,
    inputDark,
    inputNumberDark,
    layoutDark,
    menuDark,
    messageDark,
    radioDark,
    selectDark,
    spaceDark,
    spinDark,
    switchDark,
    tagDark,
    typographyDark,
  ]),
  name: "dark",
  common: commonDark,
};

export const themeOverrides: GlobalThemeOverrides = {
  common: { primaryColor: "#4fb3a6", primaryColorHover: "#63c7ba", primaryColorPressed: "#3b9286" },
};
