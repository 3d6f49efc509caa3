// The dark theme for just the components the pages use (every pop-up, list and checkbox included), so the bundle carries no theme data for
// the rest of the component library.
import {
  alertDark,
  buttonDark,
  cardDark,
  checkboxDark,
  commonDark,
  createTheme,
  dataTableDark,
  descriptionsDark,
  emptyDark,
  formDark,
  inputDark,
  inputNumberDark,
  layoutDark,
  listDark,
  menuDark,
  messageDark,
  popconfirmDark,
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
    checkboxDark,
    dataTableDark,
    descriptionsDark,
    emptyDark,
    formDark,
    inputDark,
    inputNumberDark,
    layoutDark,
    listDark,
    menuDark,
    messageDark,
    popconfirmDark,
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

// The dark theme's faintest texts (hints, placeholders, empty lists) are raised to 4.5:1 contrast on
// its darkest surfaces.
export const themeOverrides: GlobalThemeOverrides = {
  common: {
    primaryColor: "#4fb3a6",
    primaryColorHover: "#63c7ba",
    primaryColorPressed: "#3b9286",
    textColor3: "rgba(255, 255, 255, 0.6)",
    placeholderColor: "rgba(255, 255, 255, 0.6)",
  },
  Empty: { textColor: "rgba(255, 255, 255, 0.6)" },
  // The chosen option of a list, on the pop-up's grey.
  InternalSelectMenu: { optionTextColorActive: "#7fd6ca", optionCheckColor: "#7fd6ca" },
};
